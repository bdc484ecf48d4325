import {
  AlertFeedReader,
  getAlerts,
  getInterfaces,
  getText,
  isOnboardingSampleActive,
  isSameJson,
  PAGE_SLICE_MS,
  readFeedRecord,
  toApiResponse,
  useAlertFeedStatus,
  useNorvStore,
  yieldToPage,
  type AlertItem,
  type CachedFeedAlert,
  type MonitoredInterface,
} from '@/client-core';

export const FEED_PATH = '/api/norv/alerts';
/** A refresh that has no answer after this long is given up, so the next one can start. */
export const FEED_TIME_LIMIT_MS = 8_000;
/**
 * How long a refresh made while no interface list is held waits for the list asked beside
 * it before reading the feed without names.
 */
export const FIRST_LIST_WAIT_MS = 2_000;
export type FeedOutcome = 'applied' | 'unchanged' | 'failed' | 'superseded' | 'timed-out';

const UNREACHABLE = "Can't reach the Bridge.";
const UNREADABLE = 'The Bridge returned an unexpected response.';
const TOO_SLOW = 'The Bridge did not answer in time.';

const namesKey = (interfaces: readonly MonitoredInterface[]) =>
  interfaces.map((entry) => `${entry.id}\u0000${entry.name}`).join('\u0001');

const isSameList = (a: readonly unknown[], b: readonly unknown[]) =>
  a.length === b.length && a.every((value, index) => value === b[index]);

/**
 * The alert feed and the interface list, read into the app store. The feed can hold
 * thousands of alerts and megabytes of text, so a worker reads, checks and maps it
 * away from the page and sends only the alerts that changed; where no worker runs,
 * the page reads it itself, in short slices that yield. Either way an alert that did
 * not change keeps its record, and a refresh that changed nothing leaves the store
 * alone. Only the latest started refresh is applied, and one that takes longer than
 * the time limit is given up.
 */
export class AlertFeed {
  private sequence = 0;
  private lastText: string | null = null;
  private lastNames = '';
  private lastApplied: readonly AlertItem[] | null = null;
  private cache = new Map<string, CachedFeedAlert>();
  private inFlight: AbortController | null = null;
  /** The worker's reader, made at the first refresh; null where the page reads the feed. */
  private reader: AlertFeedReader | null | undefined;
  /** The worker's list last put into the store. */
  private appliedVersion = -1;
  /** When a refresh last read the feed; null before the first good read. */
  lastReadAt: number | null = null;
  /** Why the latest finished refresh failed; null when it read the feed. */
  lastFailure: string | null = null;

  constructor(private readonly timeLimitMs = FEED_TIME_LIMIT_MS) {}

  /** Whether a refresh is running now. */
  get isRunning(): boolean {
    return this.inFlight !== null;
  }

  /** Gives up the running refresh, if any; its answer is dropped. */
  stop(): void {
    this.sequence += 1;
    this.inFlight?.abort();
    this.inFlight = null;
  }

  /** Gives up the running refresh and forgets every answer read so far, the worker's included. */
  forget(): void {
    this.stop();
    this.reader?.close();
    this.reader = undefined;
    this.appliedVersion = -1;
    this.lastText = null;
    this.lastNames = '';
    this.lastApplied = null;
    this.cache = new Map();
    this.lastReadAt = null;
    this.lastFailure = null;
  }

  async refresh(): Promise<FeedOutcome> {
    this.stop();
    const mine = this.sequence;
    const controller = new AbortController();
    this.inFlight = controller;
    const timer = setTimeout(() => controller.abort(), this.timeLimitMs);
    const listRead = this.readInterfaces(mine);
    try {
      const outcome = await this.run(mine, controller.signal, listRead);
      if (outcome === 'applied' || outcome === 'unchanged') {
        this.lastReadAt = Date.now();
        this.lastFailure = null;
        useAlertFeedStatus.getState().report(null);
      } else if (outcome === 'failed' || outcome === 'timed-out') {
        if (outcome === 'timed-out') this.lastFailure = TOO_SLOW;
        useAlertFeedStatus.getState().report({
          reason: this.lastFailure ?? 'The alert feed could not be read.',
          since: this.lastReadAt,
        });
      }
      return outcome;
    } finally {
      clearTimeout(timer);
      if (this.inFlight === controller) this.inFlight = null;
    }
  }

  private async run(mine: number, signal: AbortSignal, listRead?: Promise<void>): Promise<FeedOutcome> {
    const gaveUp = new Promise<'timed-out'>((resolve) =>
      signal.addEventListener('abort', () => resolve('timed-out'), { once: true }),
    );
    const dropped = (): FeedOutcome => (mine === this.sequence ? 'timed-out' : 'superseded');
    if (listRead && useNorvStore.getState().interfaces.length === 0) {
      // With no list held yet, the list asked beside the feed mostly answers first: a short
      // wait for it reads the feed once, with names, rather than all of it again when they come.
      let timer: ReturnType<typeof setTimeout> | undefined;
      const waited = new Promise<void>((resolve) => (timer = setTimeout(resolve, FIRST_LIST_WAIT_MS)));
      const read = await Promise.race([listRead, waited, gaveUp]);
      clearTimeout(timer);
      if (read === 'timed-out') return dropped();
      if (mine !== this.sequence) return 'superseded';
    }
    if (this.reader === undefined) this.reader = AlertFeedReader.create();
    const reader = this.reader;
    if (reader?.isAvailable && !isOnboardingSampleActive()) {
      let outcome: FeedOutcome = 'unchanged';
      // The feed is read with the interface names known when it is asked for. A list that
      // answers meanwhile with other names has the feed read again with them, once.
      for (let pass = 0; pass < 2; pass += 1) {
        const listed = useNorvStore.getState().interfaces;
        const names = new Map(listed.map((entry) => [entry.id, entry.name]));
        const read = await Promise.race([reader.read(FEED_PATH, names, signal), gaveUp]);
        if (read === 'timed-out') return dropped();
        if (mine !== this.sequence) return 'superseded';
        // A worker that stopped working leaves this refresh, and the later ones, to the page.
        if (read.kind === 'unavailable') return this.run(mine, signal);
        if (read.kind === 'failed') return this.failed(read.reason ?? 'The alert feed could not be read.');
        const isApplied =
          read.version === this.appliedVersion && useNorvStore.getState().alerts === this.lastApplied;
        if (read.kind !== 'unchanged' || !isApplied) {
          this.appliedVersion = read.version;
          if (this.apply(read.alerts()) === 'applied') outcome = 'applied';
        }
        if (namesKey(useNorvStore.getState().interfaces) === namesKey(listed)) break;
      }
      return outcome;
    }

    const text = await Promise.race([this.readFeedText(signal), gaveUp]);
    if (text === 'timed-out') return dropped();
    if (mine !== this.sequence) return 'superseded';
    if (text === null) return this.failed(UNREACHABLE);
    // The interface list kept in the store names the alerts: this refresh's answer when it
    // came first, else the last good one.
    const listed = useNorvStore.getState().interfaces;
    const names = namesKey(listed);
    if (names !== this.lastNames) {
      // Names changed, so every record's interface name may have.
      this.cache.clear();
      this.lastNames = names;
      this.lastText = null;
    }

    // The same answer as last time, into a store nobody else has changed: nothing to do.
    if (text === this.lastText && useNorvStore.getState().alerts === this.lastApplied) return 'unchanged';
    const records = await this.parse(text, mine);
    if (records === 'superseded') return records;
    if (records === null) return 'failed';

    const items = await this.merge(records, listed, mine);
    if (items === null) return 'superseded';
    this.lastText = text;
    return this.apply(items);
  }

  /**
   * Asks for the interface list beside the feed, without holding the feed up past a short
   * first wait: a list that is slow or fails leaves the alerts to be read with the names of
   * the last good one. A non-empty answer is kept in the store unless a later refresh (or
   * the session's end) has started since. Settles once the answer is kept or refused.
   */
  private readInterfaces(mine: number): Promise<void> {
    return getInterfaces().then(
      (answer) => {
        if (mine === this.sequence) this.keepInterfaces(answer);
      },
      () => undefined,
    );
  }

  private failed(reason: string): FeedOutcome {
    this.lastFailure = reason;
    return 'failed';
  }

  /** Stores a non-empty interface list; a failed or empty one keeps the previous list. */
  private keepInterfaces(interfaces: Awaited<ReturnType<typeof getInterfaces>>): void {
    const listed = interfaces.success && interfaces.data ? interfaces.data : [];
    const { setInterfaces } = useNorvStore.getState();
    if (listed.length > 0 && !isSameJson(listed, useNorvStore.getState().interfaces)) setInterfaces(listed);
  }

  /**
   * Puts the feed's alerts into the store, unless the store holds the very same ones. The
   * store marks again the alerts acknowledged in the page, and leaves itself alone when
   * that gives the list it holds.
   */
  private apply(items: AlertItem[]): FeedOutcome {
    const current = useNorvStore.getState().alerts;
    if (isSameList(items, current)) {
      this.lastApplied = current;
      return 'unchanged';
    }
    useNorvStore.getState().setAlerts(items);
    this.lastApplied = useNorvStore.getState().alerts;
    return this.lastApplied === current ? 'unchanged' : 'applied';
  }

  /** The feed's body as text, or null when it could not be read. */
  private async readFeedText(signal: AbortSignal): Promise<string | null> {
    if (isOnboardingSampleActive()) {
      // The onboarding sample is small and local; it goes through the ordinary call.
      const sample = await getAlerts();
      return sample.success && sample.data ? JSON.stringify({ success: true, data: sample.data }) : null;
    }
    return getText(FEED_PATH, signal);
  }

  private async parse(text: string, mine: number): Promise<unknown[] | null | 'superseded'> {
    let body: unknown;
    try {
      body = JSON.parse(text);
    } catch {
      this.lastFailure = UNREADABLE;
      return null;
    }
    await yieldToPage();
    if (mine !== this.sequence) return 'superseded';
    const envelope = toApiResponse(body);
    if (!envelope.success || !Array.isArray(envelope.data)) {
      this.lastFailure = envelope.error?.message || UNREADABLE;
      return null;
    }
    return envelope.data as unknown[];
  }

  /**
   * The records checked and mapped in slices; an unreadable record is left out, and a
   * record equal to the last one read under its id keeps its mapped alert.
   */
  private async merge(
    records: readonly unknown[],
    interfaces: readonly MonitoredInterface[],
    mine: number,
  ): Promise<AlertItem[] | null> {
    const names = new Map(interfaces.map((entry) => [entry.id, entry.name]));
    const next = new Map<string, CachedFeedAlert>();
    const items: AlertItem[] = [];
    let sliceStart = performance.now();
    for (const raw of records) {
      if (performance.now() - sliceStart > PAGE_SLICE_MS) {
        await yieldToPage();
        if (mine !== this.sequence) return null;
        sliceStart = performance.now();
      }
      const record = readFeedRecord(raw, this.cache, names);
      // An alert listed twice is one alert: the first keeps its place.
      if (!record || next.has(record.entry.item.id)) continue;
      items.push(record.entry.item);
      next.set(record.entry.item.id, record.entry);
    }
    this.cache = next;
    return items;
  }
}
