import { create } from 'zustand';
import type { AuditEntry, AlertItem, Deviation, MonitoredInterface, Playbook, ReviewItem } from '../records';
import type { TimeRange } from '../api';
import { onSampleEnd, type SampleKind } from '../api/sample-mode';
import { distinctRecords, recordId } from '../record-list';

export interface AlertFilters {
  severity: string;
  interfaceId: string;
  timeRange: string;
}

interface NorvStoreData {
  connected: boolean;
  interfaces: MonitoredInterface[];
  selectedInterfaceId: string | null;
  alerts: AlertItem[];
  /** How many of `alerts` are not acknowledged, kept up to date by every change to them. */
  unacknowledged: number;
  alertFilters: AlertFilters;
  metricsTimeRange: TimeRange;
  searchQuery: string;
  selectedAlertIds: string[];
  deviations: Deviation[];
  reviewItems: ReviewItem[];
  playbooks: Playbook[];
  auditLog: AuditEntry[];
}

export interface NorvStore extends NorvStoreData {
  setConnected(connected: boolean): void;
  setInterfaces(interfaces: MonitoredInterface[]): void;
  setSelectedInterfaceId(id: string | null): void;
  setAlerts(alerts: AlertItem[]): void;
  addAlert(alert: AlertItem): void;
  /** Puts alerts received in this order at the front, as that many `addAlert` calls would. */
  addAlerts(alerts: readonly AlertItem[]): void;
  acknowledgeAlert(id: string): void;
  /** Acknowledges every alert whose id is among `ids`, in one change to the list. */
  acknowledgeAlerts(ids: Iterable<string>): void;
  setAlertFilters(filters: Partial<AlertFilters>): void;
  setMetricsTimeRange(range: TimeRange): void;
  setSearchQuery(query: string): void;
  setSelectedAlertIds(ids: string[]): void;
  toggleAlertSelection(id: string): void;
  clearAlertSelection(): void;
  setDeviations(deviations: Deviation[]): void;
  setReviewItems(items: ReviewItem[]): void;
  removeReviewItem(ruleId: string): void;
  setPlaybooks(playbooks: Playbook[]): void;
  updatePlaybook(playbook: Playbook): void;
  setAuditLog(entries: AuditEntry[]): void;
  unacknowledgedCount(): number;
  /** Drops what the Bridge sent while the last account was signed in; the user's filters stay. */
  clearSessionData(): void;
  /** Drops the lists that may hold answers of these kinds from the onboarding's sample. */
  dropSampleData(kinds: ReadonlySet<SampleKind>): void;
  reset(): void;
}

const initialData = (): NorvStoreData => ({
  connected: false,
  interfaces: [],
  selectedInterfaceId: null,
  alerts: [],
  unacknowledged: 0,
  alertFilters: { severity: 'all', interfaceId: 'all', timeRange: '24h' },
  metricsTimeRange: '24h',
  searchQuery: '',
  selectedAlertIds: [],
  deviations: [],
  reviewItems: [],
  playbooks: [],
  auditLog: [],
});

const noSessionData = (): Partial<NorvStoreData> => ({
  interfaces: [],
  selectedInterfaceId: null,
  alerts: [],
  unacknowledged: 0,
  selectedAlertIds: [],
  deviations: [],
  reviewItems: [],
  playbooks: [],
  auditLog: [],
});

/** An alert acknowledged in the page: the last record that came for its id, and that record acknowledged. */
interface PageAcknowledgement {
  record: AlertItem;
  copy: AlertItem;
}

/**
 * The alerts acknowledged in this page, by id. The flag lives in the page only, so a feed
 * refresh or a hub alert brings these alerts back unacknowledged; the store marks them again
 * as they come, until the session ends or the store is reset. The feed keeps the record of an
 * alert that did not change from one refresh to the next, so marking it again finds the copy
 * made the last time: the store's list keeps the same records, and a refresh that brings
 * nothing new changes nothing. No reader draws it, so it is kept beside the store's state
 * and changed in place, sparing a copy of it at every acknowledgement.
 */
const acknowledgedInPage = new Map<string, PageAcknowledgement>();

function acknowledge(alert: AlertItem): AlertItem {
  const copy = { ...alert, acknowledged: true };
  acknowledgedInPage.set(alert.id, { record: alert, copy });
  return copy;
}

/** The alerts as they arrive, with those the page acknowledged marked again, and how many are not. */
function marked(alerts: AlertItem[]): { alerts: AlertItem[]; unacknowledged: number } {
  let unacknowledged = 0;
  if (acknowledgedInPage.size === 0) {
    for (const alert of alerts) if (!alert.acknowledged) unacknowledged += 1;
    return { alerts, unacknowledged };
  }
  const list = alerts.map((alert) => {
    if (alert.acknowledged) return alert;
    const known = acknowledgedInPage.get(alert.id);
    if (known === undefined) {
      unacknowledged += 1;
      return alert;
    }
    return known.record === alert ? known.copy : acknowledge(alert);
  });
  return { alerts: list, unacknowledged };
}

// The ids of the store's alert list, kept beside it, so that a batch of arrivals is
// checked against them at the cost of the batch rather than of the list.
const listedIds = new WeakMap<readonly AlertItem[], Set<string>>();

function idsOf(alerts: readonly AlertItem[]): Set<string> {
  let ids = listedIds.get(alerts);
  if (ids === undefined) {
    ids = new Set(alerts.map((alert) => alert.id));
    listedIds.set(alerts, ids);
  }
  return ids;
}

/**
 * The store with `arrived` (newest first) put at the front of its alerts. An arrival
 * whose id is listed already stands for that alert: the list holds each alert once, the
 * newest word on it first, and the count follows.
 */
function withArrivals(state: NorvStore, arrived: { alerts: AlertItem[]; unacknowledged: number }) {
  const held = idsOf(state.alerts);
  const alerts = arrived.alerts.concat(state.alerts);
  const isRepeat = arrived.alerts.some((alert) => held.has(alert.id));
  if (!isRepeat) {
    const ids = new Set<string>();
    for (const alert of arrived.alerts) ids.add(alert.id);
    if (ids.size === arrived.alerts.length) {
      for (const id of ids) held.add(id);
      listedIds.delete(state.alerts);
      listedIds.set(alerts, held);
      return { alerts, unacknowledged: state.unacknowledged + arrived.unacknowledged };
    }
  }
  const distinct = distinctRecords(alerts, recordId);
  let unacknowledged = 0;
  for (const alert of distinct) if (!alert.acknowledged) unacknowledged += 1;
  return { alerts: distinct, unacknowledged };
}

const isSameList = (a: readonly unknown[], b: readonly unknown[]) =>
  a.length === b.length && a.every((value, index) => value === b[index]);

/**
 * The store with every alert whose id is wanted acknowledged: one new list, the count
 * lowered by the alerts that changed, and alerts already acknowledged kept as they are.
 * The alerts it changed are remembered, so they stay acknowledged when they arrive again.
 * With nothing to change it answers the very state, so nobody is told of a change.
 */
function withAcknowledged(state: NorvStore, wanted: ReadonlySet<string>): NorvStore | Partial<NorvStore> {
  let acknowledged = 0;
  const alerts = state.alerts.map((alert) => {
    if (alert.acknowledged || !wanted.has(alert.id)) return alert;
    acknowledged += 1;
    return acknowledge(alert);
  });
  return acknowledged === 0 ? state : { alerts, unacknowledged: state.unacknowledged - acknowledged };
}

/** The app store the frame and the screens share; in memory only. */
export const useNorvStore = create<NorvStore>()((set, get) => ({
  ...initialData(),
  setConnected: (connected) => set({ connected }),
  setInterfaces: (interfaces) => set({ interfaces }),
  setSelectedInterfaceId: (selectedInterfaceId) => set({ selectedInterfaceId }),
  // A list that, once marked, holds the very records the store holds already (a refresh
  // that brings back what the page acknowledged, and nothing new) leaves the store alone.
  setAlerts: (alerts) =>
    set((state) => {
      const next = marked(alerts);
      return isSameList(next.alerts, state.alerts) ? state : next;
    }),
  // concat copies the list in one step; a spread walks it element by element,
  // which a burst of hub alerts into a long list makes the main cost. The count
  // grows by the new alerts alone, so a batch costs nothing more for a long list.
  addAlert: (alert) => set((state) => withArrivals(state, marked([alert]))),
  addAlerts: (alerts) => {
    if (alerts.length > 0) set((state) => withArrivals(state, marked(alerts.slice().reverse())));
  },
  acknowledgeAlert: (id) => set((state) => withAcknowledged(state, new Set([id]))),
  // Acknowledging thousands one by one would rebuild the list and tell every reader
  // once per alert; here the list is rebuilt and its readers told once.
  acknowledgeAlerts: (ids) => {
    const wanted = new Set(ids);
    if (wanted.size > 0) set((state) => withAcknowledged(state, wanted));
  },
  setAlertFilters: (filters) => set((state) => ({ alertFilters: { ...state.alertFilters, ...filters } })),
  setMetricsTimeRange: (metricsTimeRange) => set({ metricsTimeRange }),
  setSearchQuery: (searchQuery) => set({ searchQuery }),
  setSelectedAlertIds: (selectedAlertIds) => set({ selectedAlertIds }),
  toggleAlertSelection: (id) =>
    set((state) => ({
      selectedAlertIds: state.selectedAlertIds.includes(id)
        ? state.selectedAlertIds.filter((selected) => selected !== id)
        : [...state.selectedAlertIds, id],
    })),
  clearAlertSelection: () => set({ selectedAlertIds: [] }),
  setDeviations: (deviations) => set({ deviations }),
  setReviewItems: (reviewItems) => set({ reviewItems }),
  removeReviewItem: (ruleId) =>
    set((state) => ({ reviewItems: state.reviewItems.filter((item) => item.ruleId !== ruleId) })),
  setPlaybooks: (playbooks) => set({ playbooks }),
  updatePlaybook: (playbook) =>
    set((state) => ({
      playbooks: state.playbooks.map((existing) => (existing.id === playbook.id ? playbook : existing)),
    })),
  setAuditLog: (auditLog) => set({ auditLog }),
  unacknowledgedCount: () => get().unacknowledged,
  clearSessionData: () => {
    acknowledgedInPage.clear();
    set(noSessionData());
  },
  dropSampleData: (kinds) => {
    const dropped: Partial<NorvStoreData> = {};
    if (kinds.has('alerts')) Object.assign(dropped, { alerts: [], unacknowledged: 0, selectedAlertIds: [] });
    if (kinds.has('reviewItems')) dropped.reviewItems = [];
    if (kinds.has('auditLog')) dropped.auditLog = [];
    if (kinds.has('playbooks')) dropped.playbooks = [];
    if (Object.keys(dropped).length > 0) set(dropped);
  },
  reset: () => {
    acknowledgedInPage.clear();
    set(initialData());
  },
}));

// What the onboarding's sample put here ends with it: the screens read the Bridge again.
onSampleEnd((served) => useNorvStore.getState().dropSampleData(served));
