'use client';

import { Loader2, Route, SearchX } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { AskAiAction } from '@/assistant';
import {
  getTraces,
  textBoundNote,
  useOverdue,
  useSelectionStore,
  type EnvelopeError,
  type TraceResult,
} from '@/client-core';
import {
  ActionBar,
  Button,
  Input,
  KpiStrip,
  Ribbon,
  Select,
  SelectItem,
  ToolEmptyState,
  ToolScreen,
  ToolSection,
  WaitNotice,
} from '@/design-system';
import { GapCard, TraceFlowMap, TraceTimeline } from './trace-charts';
import {
  TRACE_FIELDS,
  TRACE_SEARCH_BOUND,
  addRecentSearch,
  formatDuration,
  readRecentSearches,
  timedEvents,
  traceFieldInfo,
  writeRecentSearches,
  type RecentSearch,
  type TraceField,
} from './trace-model';

export const TRACES_PANE = '/norv/traces';

type TraceState =
  | { kind: 'idle' }
  | { kind: 'searching' }
  | { kind: 'failed'; error: EnvelopeError | null }
  | { kind: 'empty' }
  | { kind: 'found'; result: TraceResult };

function TraceResultView({ result }: { result: TraceResult }) {
  const { events, unreadable } = timedEvents(result.events);
  const gapCount = result.gaps.length;
  return (
    <div className="flex flex-col gap-4">
      <div className="flex items-center gap-3">
        <h2 className="cv-text-title">Patient: {result.patientId}</h2>
        <AskAiAction
          id={`trace:${result.patientId}`}
          kind="trace"
          summary={`Trace for ${result.patientId} — ${result.events.length} events, ${gapCount} gaps`}
          fullPayload={{ patientId: result.patientId, events: result.events, gaps: result.gaps }}
        />
      </div>
      <KpiStrip
        columns={4}
        tiles={[
          {
            id: 'patient',
            label: 'Patient',
            value: result.patientId,
            tone: 'info',
            hint: 'Correlation anchor',
          },
          { id: 'events', label: 'Events', value: result.events.length, hint: 'Messages in correlated path' },
          gapCount > 0
            ? { id: 'gaps', label: 'Gaps', value: gapCount, tone: 'warning', hint: 'Missing or late' }
            : { id: 'gaps', label: 'Gaps', value: 0, tone: 'success', hint: 'None detected' },
          {
            id: 'span',
            label: 'Total span',
            value: result.totalSpanMs === 0 ? 'Instant' : formatDuration(result.totalSpanMs),
            hint: 'Elapsed time across trace',
          },
        ]}
      />
      {gapCount > 0 && (
        <ToolSection
          title="Detected gaps"
          description="Expected steps that were late, missing, or routed outside the normal sequence."
        >
          <div className="grid gap-3 md:grid-cols-2">
            {result.gaps.map((gap, index) => (
              <GapCard key={index} gap={gap} />
            ))}
          </div>
        </ToolSection>
      )}
      <ToolSection
        title="Message timeline"
        description="Chronological movement across interfaces and validation states."
      >
        {unreadable > 0 && (
          <p role="note" className="mb-2 text-desktop-xs text-status-warning">
            {unreadable === 1
              ? '1 event has an unreadable time and is left out of the timeline and flow map.'
              : `${unreadable} events have unreadable times and are left out of the timeline and flow map.`}
          </p>
        )}
        <TraceTimeline events={events} gaps={result.gaps} />
      </ToolSection>
      <ToolSection
        title="Flow map"
        description="Cross-interface transitions for the current correlated patient or control path."
      >
        <TraceFlowMap events={events} />
      </ToolSection>
    </div>
  );
}

export function TraceExplorerScreen() {
  const [field, setField] = useState<TraceField>('patientId');
  const [text, setText] = useState('');
  const [state, setState] = useState<TraceState>({ kind: 'idle' });
  const [recent, setRecent] = useState<RecentSearch[]>([]);
  const sequence = useRef(0);
  // The search in flight, to cancel, and what the screen showed before it, to go back to.
  const inFlight = useRef<{ controller: AbortController; before: TraceState } | null>(null);
  const searching = state.kind === 'searching';
  const isOverdue = useOverdue(searching);

  useEffect(() => {
    // The stored list is read after mount: local storage is not there when the page is pre-rendered.
    // eslint-disable-next-line react-hooks/set-state-in-effect
    setRecent(readRecentSearches());
    return () => {
      sequence.current += 1;
      inFlight.current?.controller.abort();
    };
  }, []);

  useEffect(() => {
    const result = state.kind === 'found' ? state.result : null;
    const value = text.trim();
    useSelectionStore.getState().setPaneSelection(TRACES_PANE, {
      kind: TRACES_PANE,
      searchField: field,
      ...(value !== '' ? { searchValue: value } : {}),
      ...(result
        ? {
            traceMessageCount: result.events.length,
            gapCount: result.gaps.length,
            matchedInterfaceCount: new Set(result.events.map((event) => event.interfaceId)).size,
            matchedMessageTypes: [...new Set(result.events.map((event) => event.messageType))],
          }
        : {}),
    });
  }, [field, text, state]);

  useEffect(() => () => useSelectionStore.getState().clearPaneSelection(TRACES_PANE), []);

  const search = useCallback(async (searchField: TraceField, raw: string, before: TraceState) => {
    const value = raw.trim();
    // A search too long to send is neither sent nor kept; the box says why.
    if (value === '' || textBoundNote(value, TRACE_SEARCH_BOUND) !== null) return;
    const run = ++sequence.current;
    inFlight.current?.controller.abort();
    const controller = new AbortController();
    inFlight.current = { controller, before };
    setField(searchField);
    setText(value);
    setState({ kind: 'searching' });
    setRecent((list) => {
      const next = addRecentSearch(list, { field: searchField, value });
      writeRecentSearches(next);
      return next;
    });
    let envelope;
    try {
      // The operator asked for this search, so it waits for the Bridge until they cancel it.
      envelope = await getTraces(
        { [searchField]: value },
        { operatorStarted: true, signal: controller.signal },
      );
    } catch {
      envelope = { success: false, error: null };
    }
    if (run !== sequence.current) return;
    inFlight.current = null;
    if (!envelope.success) setState({ kind: 'failed', error: envelope.error ?? null });
    else if (!envelope.data || envelope.data.events.length === 0) setState({ kind: 'empty' });
    else setState({ kind: 'found', result: envelope.data });
  }, []);

  /** Stops waiting for the search and shows again what was there before it. */
  const cancelSearch = useCallback(() => {
    const current = inFlight.current;
    if (!current) return;
    sequence.current += 1;
    inFlight.current = null;
    current.controller.abort();
    setState(current.before);
  }, []);

  const info = traceFieldInfo(field);
  const lengthNote = textBoundNote(text.trim(), TRACE_SEARCH_BOUND);
  return (
    <ToolScreen>
      <Ribbon
        icon={<Route aria-hidden size={16} />}
        title="Trace explorer"
        subtitle="Correlate messages across interfaces by patient, account, or control identifier to locate latency and gaps."
      />
      <ActionBar aria-label="Trace search">
        <div className="w-44">
          <Select
            ariaLabel="Search by"
            size="sm"
            value={field}
            onValueChange={(value) => setField(value as TraceField)}
          >
            {TRACE_FIELDS.map((entry) => (
              <SelectItem key={entry.field} value={entry.field}>
                {entry.label}
              </SelectItem>
            ))}
          </Select>
        </div>
        <div className="w-72">
          <Input
            inputSize="sm"
            aria-label={info.label}
            placeholder={info.placeholder}
            value={text}
            error={lengthNote ?? undefined}
            onChange={(event) => setText(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === 'Enter' && !searching) void search(field, text, state);
            }}
          />
        </div>
        <Button
          size="sm"
          disabled={searching || text.trim() === '' || lengthNote !== null}
          onClick={() => void search(field, text, state)}
        >
          {searching ? 'Searching…' : 'Search'}
        </Button>
      </ActionBar>
      {recent.length > 0 && (
        <div className="flex flex-wrap items-center gap-2 px-desktop-md py-2" aria-label="Recent searches">
          <span className="text-desktop-xs text-text-tertiary">Recent</span>
          {recent.map((entry) => (
            <button
              key={`${entry.field}:${entry.value}`}
              type="button"
              disabled={searching}
              title={entry.value}
              onClick={() => void search(entry.field, entry.value, state)}
              className="max-w-80 truncate rounded-full border border-border-default px-2 py-0.5 text-desktop-xs text-text-secondary hover:bg-surface-elevated disabled:opacity-50"
            >
              {traceFieldInfo(entry.field).chip} {entry.value}
            </button>
          ))}
        </div>
      )}
      <div className="min-h-0 flex-1 overflow-auto p-desktop-md" data-trace-state={state.kind}>
        {state.kind === 'idle' && (
          <ToolEmptyState
            icon={<Route aria-hidden size={32} />}
            title="Search for a patient"
            description="Use an MRN, account number, or control ID to reconstruct the message path across monitored interfaces."
          />
        )}
        {state.kind === 'searching' && (
          <ToolSection
            title="Tracing messages"
            description="Querying Norv correlation data and rebuilding the message path."
          >
            <p className="flex items-center gap-2 text-desktop-sm text-text-secondary">
              <Loader2 aria-hidden size={16} className="animate-spin" />
              Collecting correlated events…
            </p>
            {isOverdue && <WaitNotice className="mt-2" onCancel={cancelSearch} />}
          </ToolSection>
        )}
        {state.kind === 'failed' && (
          <ToolSection
            title="Trace lookup failed"
            description="The correlation query did not complete successfully."
          >
            <p role="alert" className="text-desktop-sm text-status-error">
              {state.error?.message || 'Trace lookup failed.'}
            </p>
          </ToolSection>
        )}
        {state.kind === 'empty' && (
          <ToolEmptyState
            icon={<SearchX aria-hidden size={32} />}
            title="No results found"
            description="Nothing matched the current search criteria across the monitored Norv interfaces."
            actionLabel="Clear search"
            onAction={() => setText('')}
          />
        )}
        {state.kind === 'found' && <TraceResultView result={state.result} />}
      </div>
    </ToolScreen>
  );
}
