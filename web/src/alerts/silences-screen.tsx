'use client';

import { useCallback, useEffect, useRef, useState } from 'react';
import {
  createSilence,
  deleteSilence,
  getSilences,
  pathSegmentProblem,
  textBoundNote,
  type Silence,
  type TextBound,
} from '@/client-core';
import {
  asSentence,
  Badge,
  Button,
  displayText,
  ErrorState,
  Input,
  Skeleton,
  useWriteGuard,
} from '@/design-system';
import { toLocalDateTimeInput } from './alert-catalog';
import { windowProblem } from './silence-windows';

const LOAD_FAILED = 'Could not load silence windows.';

// A window's name also addresses it when it is removed, so it travels in the request line.
const NAME_BOUND: TextBound = { carrier: 'request-line', what: 'Window names', to: 'create the window' };
const REASON_BOUND: TextBound = { carrier: 'body', what: 'Reasons', to: 'create the window' };

/** The "/silences" route: planned windows in which the Bridge does not alert. */
export function SilencesScreen() {
  const [windows, setWindows] = useState<Silence[]>([]);
  const [isLoading, setIsLoading] = useState(true);
  // Why the last read of the list failed; null once a read succeeds.
  const [loadError, setLoadError] = useState<string | null>(null);
  const writes = useWriteGuard();
  // Each read of the list is numbered; only the latest one started may draw it, so a
  // slow earlier read cannot bring back a window that a later one saw removed.
  const loadRun = useRef(0);
  const [error, setError] = useState<string | null>(null);
  const [name, setName] = useState('');
  const [reason, setReason] = useState('');
  const [start, setStart] = useState(() => toLocalDateTimeInput(Date.now()));
  const [end, setEnd] = useState(() => toLocalDateTimeInput(Date.now() + 3_600_000));
  const [now, setNow] = useState(() => Date.now());

  const load = useCallback(async () => {
    const run = ++loadRun.current;
    setIsLoading(true);
    const answer = await getSilences();
    if (run !== loadRun.current) return;
    if (answer.success && answer.data) {
      setWindows(answer.data);
      setError(null);
      setLoadError(null);
    } else {
      // An unread list is never "no windows": a window may be silencing alerts right now.
      setLoadError(answer.error?.message || LOAD_FAILED);
    }
    setIsLoading(false);
  }, []);

  useEffect(() => {
    // eslint-disable-next-line react-hooks/set-state-in-effect -- reads the Bridge, an outside system
    void load();
  }, [load]);

  // The "already ended" check follows the clock while the page is open.
  useEffect(() => {
    const timer = window.setInterval(() => setNow(Date.now()), 30_000);
    return () => window.clearInterval(timer);
  }, []);

  const trimmedName = name.trim();
  // A window is removed by its name in the address, so a name that cannot be addressed
  // would leave alerting silenced until the window ends.
  const nameProblem =
    trimmedName === ''
      ? null
      : (textBoundNote(trimmedName, NAME_BOUND) ?? pathSegmentProblem(trimmedName, 'window'));
  const reasonProblem = textBoundNote(reason.trim(), REASON_BOUND);
  const problem = windowProblem(start, end, now);
  const isCreating = writes.isBusy('create');
  const canCreate =
    !isCreating && trimmedName !== '' && nameProblem === null && reasonProblem === null && problem === null;

  const handleCreate = async () => {
    if (!canCreate) return;
    await writes.run(async () => {
      setError(null);
      const trimmedReason = reason.trim();
      const answer = await createSilence({
        name: trimmedName,
        startUtc: new Date(start).toISOString(),
        endUtc: new Date(end).toISOString(),
        ...(trimmedReason ? { reason: trimmedReason } : {}),
      });
      if (answer.success) {
        setName('');
        setReason('');
        await load();
      } else {
        setError(answer.error?.message || 'Could not create the silence window.');
      }
    }, 'create');
  };

  const handleRemove = async (windowName: string) => {
    // Made elsewhere under a name no address reaches: say so rather than send a request
    // the Bridge would answer about another name.
    const unaddressable = pathSegmentProblem(windowName, 'window');
    if (unaddressable !== null) {
      // The name is shortened here, so that the reason after it is never the part cut off.
      setError(`Could not remove "${displayText(windowName, { maxLength: 80 })}". ${unaddressable}`);
      return;
    }
    // The list is read again inside the write: until it shows the window gone, "Remove"
    // stays busy, so a second press cannot ask the Bridge for a window it no longer has.
    await writes.run(async () => {
      const answer = await deleteSilence(windowName);
      if (answer.success) await load();
      else setError(answer.error?.message || `Could not remove "${windowName}".`);
    }, `remove:${windowName}`);
  };

  return (
    <div data-testid="silences-screen" className="mx-auto flex max-w-4xl flex-col gap-5 px-6 py-6">
      <header>
        <h1 className="cv-text-display">Silence windows</h1>
        <p className="cv-text-body mt-1 text-text-secondary">
          Suppress alerting for a planned maintenance window so it does not page the on-call analyst.
        </p>
      </header>
      <form
        aria-label="New silence window"
        className="grid gap-3 rounded-surface border border-border-subtle bg-surface-panel p-4 md:grid-cols-2"
        onSubmit={(event) => {
          event.preventDefault();
          void handleCreate();
        }}
      >
        <Input
          aria-label="Window name"
          placeholder="Window name (required)"
          value={name}
          error={nameProblem ?? undefined}
          onChange={(event) => setName(event.target.value)}
        />
        <Input
          aria-label="Reason"
          placeholder="Reason (optional)"
          value={reason}
          error={reasonProblem ?? undefined}
          onChange={(event) => setReason(event.target.value)}
        />
        <label className="flex flex-col gap-1 text-desktop-xs text-text-secondary">
          Start
          <Input type="datetime-local" value={start} onChange={(event) => setStart(event.target.value)} />
        </label>
        <label className="flex flex-col gap-1 text-desktop-xs text-text-secondary">
          End
          <Input type="datetime-local" value={end} onChange={(event) => setEnd(event.target.value)} />
        </label>
        <div className="flex items-center gap-3 md:col-span-2">
          <Button type="submit" disabled={!canCreate} loading={isCreating}>
            Create window
          </Button>
          {problem && <p className="text-desktop-xs text-status-warning">{problem}</p>}
        </div>
      </form>
      {(error || (loadError && windows.length > 0)) && (
        <p role="alert" className="text-desktop-sm text-status-error">
          {displayText(error ?? loadError ?? '')}
        </p>
      )}
      {isLoading && windows.length === 0 ? (
        <div className="flex flex-col gap-2" aria-label="Loading silence windows">
          <Skeleton height={52} className="animate-pulse" />
          <Skeleton height={52} className="animate-pulse" />
        </div>
      ) : loadError && windows.length === 0 ? (
        <ErrorState
          title="Silence windows unavailable"
          description={`${asSentence(loadError)} Check that the Bridge is running, then retry.`}
          retryLabel="Retry"
          onRetry={() => void load()}
          className="rounded-surface border border-status-error/40"
        />
      ) : windows.length === 0 ? (
        <p className="text-desktop-sm text-text-secondary">
          No silence windows. Alerting is active for every interface.
        </p>
      ) : (
        <ul aria-label="Silence windows" className="flex flex-col gap-2">
          {windows.map((silence) => (
            <li
              key={silence.name}
              className="flex items-center justify-between gap-3 rounded-surface border border-border-subtle bg-surface-panel px-4 py-3"
            >
              <div className="min-w-0">
                <p className="flex items-center gap-2 font-medium">
                  <span className="truncate">{displayText(silence.name)}</span>
                  {silence.isActive && <Badge variant="warning">Active</Badge>}
                </p>
                <p className="text-desktop-xs text-text-secondary">
                  {new Date(silence.startUtc).toLocaleString()} → {new Date(silence.endUtc).toLocaleString()}
                  {silence.reason ? ` · ${displayText(silence.reason)}` : ''}
                </p>
              </div>
              <Button
                size="sm"
                variant="secondary"
                aria-label={`Remove ${displayText(silence.name)}`}
                loading={writes.isBusy(`remove:${silence.name}`)}
                onClick={() => void handleRemove(silence.name)}
              >
                Remove
              </Button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
