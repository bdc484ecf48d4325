'use client';

import { useRouter } from 'next/navigation';
import { useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import {
  getNorvAppearancePreferences,
  NORV_APPEARANCE_CHANGED,
  skippedRecordsNote,
  useNorvStore,
  useSelectionStore,
} from '@/client-core';
import { Button, ToolSection, useWriteGuard } from '@/design-system';
import { timeRangeLabel, toLocalDateTimeInput, type TimeRangeValue } from './alert-catalog';
import { bulkAlertCases } from './alert-case-client';
import { BULK_ACKNOWLEDGE, type AlertCase } from './alert-case-records';
import { AlertPeek } from './alert-peek';
import {
  bulkShortfallMessage,
  bulkTargets,
  isEveryListedSelected,
  remainingSelection,
  selectionCountText,
  withListedSelected,
} from './bulk-acknowledge';
import { AlertQueueTable } from './alert-queue-table';
import { ALERTS_PANE_KEY } from './assistant-context';
import { useQueueFocus } from './queue-focus-store';
import { QueueListArea } from './queue-list-area';
import { searchLengthNote, searchToApply } from './search-bounds';
import { queuePaneSelection } from './queue-pane-selection';
import {
  COLUMN_KEYS,
  readVisibleColumns,
  saveQueueState,
  takeQueueState,
  writeVisibleColumns,
  type ColumnKey,
} from './queue-state';
import { pageScroller, rowElement, useQueueKeyboard } from './use-queue-keyboard';
import { capturesLine, useSavedViews, viewRange } from './use-saved-views';
import { useWorkbenchQuery, type InterfaceFilter } from './use-workbench-query';
import { WorkbenchFiltersRow } from './workbench-filters-row';
import { WorkbenchSummary } from './workbench-summary';
import { focusSearch, WorkbenchToolbar } from './workbench-toolbar';

const SEARCH_DELAY_MS = 250;

export interface AlertWorkbenchProps {
  initialInterfaceFilter: InterfaceFilter | null;
}

export function AlertWorkbench({ initialInterfaceFilter }: AlertWorkbenchProps) {
  const router = useRouter();
  const [restored] = useState(takeQueueState);
  const [searchInput, setSearchInput] = useState(restored?.searchInput ?? '');
  const [appliedSearch, setAppliedSearch] = useState(() => searchToApply(restored?.searchInput ?? '') ?? '');
  const [severity, setSeverity] = useState(restored?.severityFilter ?? 'all');
  const [alertClass, setAlertClass] = useState(restored?.classFilter ?? 'all');
  const [kind, setKind] = useState(restored?.kindFilter ?? 'all');
  const [timeRange, setTimeRange] = useState<TimeRangeValue>(restored?.timeRange ?? '24h');
  const [customFrom, setCustomFrom] = useState(
    () => restored?.customFrom ?? toLocalDateTimeInput(Date.now() - 86_400_000),
  );
  const [customTo, setCustomTo] = useState(() => restored?.customTo ?? toLocalDateTimeInput(Date.now()));
  const [interfaceFilter, setInterfaceFilter] = useState(initialInterfaceFilter);
  const [selectedIds, setSelectedIds] = useState<string[]>(restored?.selectedIds ?? []);
  // The restored focus is set once, before the first render of the table.
  const [focus] = useState(() => {
    useQueueFocus.getState().reset(restored?.focusedId ?? null);
    return useQueueFocus;
  });
  const { setFocusedId, setExpandedId } = focus.getState();
  const [visibleColumns, setVisibleColumns] = useState<ColumnKey[]>(
    () => readVisibleColumns() ?? [...COLUMN_KEYS],
  );
  const [peekLayout, setPeekLayout] = useState<'wrap' | 'scroll'>('scroll');
  const [bulkMessage, setBulkMessage] = useState<string | null>(null);
  const writes = useWriteGuard();
  const isBulkBusy = writes.isBusy();
  const [now, setNow] = useState(() => Date.now());
  const pendingFocus = useRef(restored?.focusedId ?? null);
  const savedViews = useSavedViews();

  const queryInput = {
    appliedSearch,
    severity,
    alertClass,
    kind,
    interfaceFilter,
    timeRange,
    customFrom,
    customTo,
  };

  const handleListed = useCallback((listed: AlertCase[]) => {
    const ids = new Set(listed.map((c) => c.id));
    setNow(Date.now());
    useQueueFocus.getState().keepListed(ids);
  }, []);
  const query = useWorkbenchQuery(queryInput, handleListed);
  const { cases, total } = query;

  // A restored focus lands once the first list that has cases is on screen.
  useEffect(() => {
    const pending = pendingFocus.current;
    if (pending === null || cases.length === 0) return;
    pendingFocus.current = null;
    if (!cases.some((c) => c.id === pending)) return;
    const row = rowElement(pending);
    row?.focus({ preventScroll: true });
    row?.scrollIntoView({ block: 'nearest' });
  }, [cases]);

  // The stored scroll position comes back once the page has laid out.
  useEffect(() => {
    const top = restored?.scrollY ?? 0;
    const frame = window.requestAnimationFrame(() => pageScroller()?.scrollTo({ top }));
    return () => window.cancelAnimationFrame(frame);
  }, [restored]);

  useEffect(() => {
    // A text too long to send leaves the search already applied, and the queue, as they are.
    const next = searchToApply(searchInput);
    if (next === null || next === appliedSearch) return;
    const timer = window.setTimeout(() => setAppliedSearch(next), SEARCH_DELAY_MS);
    return () => window.clearTimeout(timer);
  }, [searchInput, appliedSearch]);

  useEffect(() => {
    const read = () => setPeekLayout(getNorvAppearancePreferences().alertPeekMessageLayout);
    read();
    window.addEventListener(NORV_APPEARANCE_CHANGED, read);
    return () => window.removeEventListener(NORV_APPEARANCE_CHANGED, read);
  }, []);

  // The feed can hold thousands of alerts and changes every few seconds; it is followed
  // by a store subscription rather than read on render, so that a feed change publishes
  // the pane selection without redrawing the workbench.
  useEffect(() => {
    const publish = () => {
      const { alerts, selectedAlertIds } = useNorvStore.getState();
      useSelectionStore
        .getState()
        .setPaneSelection(ALERTS_PANE_KEY, queuePaneSelection(cases, alerts, selectedAlertIds, selectedIds));
    };
    publish();
    return useNorvStore.subscribe((state, previous) => {
      if (state.alerts !== previous.alerts || state.selectedAlertIds !== previous.selectedAlertIds) publish();
    });
  }, [cases, selectedIds]);
  useEffect(() => () => useSelectionStore.getState().clearPaneSelection(ALERTS_PANE_KEY), []);

  const ids = useMemo(() => cases.map((c) => c.id), [cases]);
  useQueueKeyboard({ ids, focus: useQueueFocus });

  const handleOpen = useCallback(
    (alertCase: AlertCase) => {
      saveQueueState({
        focusedId: alertCase.id,
        expandedId: useQueueFocus.getState().expandedId ?? undefined,
        selectedIds,
        searchInput,
        severityFilter: severity,
        classFilter: alertClass,
        kindFilter: kind,
        timeRange,
        customFrom,
        customTo,
        scrollY: pageScroller()?.scrollTop ?? 0,
      });
      router.push(`/alert?alertId=${encodeURIComponent(alertCase.id)}`);
    },
    [router, selectedIds, searchInput, severity, alertClass, kind, timeRange, customFrom, customTo],
  );
  // The table gets stable callbacks, so that a change elsewhere on the page does not redraw it.
  const openRef = useRef(handleOpen);
  useEffect(() => {
    openRef.current = handleOpen;
  });
  const openCase = useCallback((alertCase: AlertCase) => openRef.current(alertCase), []);
  const { replaceCases } = query;
  const toggleSelected = useCallback(
    (id: string) =>
      setSelectedIds((current) =>
        current.includes(id) ? current.filter((s) => s !== id) : [...current, id],
      ),
    [],
  );
  const renderPeek = useCallback(
    (alertCase: AlertCase) => (
      <AlertPeek
        alertCase={alertCase}
        layout={peekLayout}
        now={now}
        onCaseChanged={(changed) => replaceCases([changed])}
        onOpen={openCase}
      />
    ),
    [peekLayout, now, replaceCases, openCase],
  );

  const handleSearchKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    event.stopPropagation();
    if (event.key === 'Enter') {
      event.preventDefault();
      const next = searchToApply(searchInput);
      if (next !== null) setAppliedSearch(next);
    } else if (event.key === 'ArrowDown' && ids.length > 0) {
      event.preventDefault();
      const { focusedId } = useQueueFocus.getState();
      const target = focusedId !== null && ids.includes(focusedId) ? focusedId : ids[0];
      if (target === undefined) return;
      setFocusedId(target);
      rowElement(target)?.focus();
    }
  };

  const handleSelectView = (id: string) => {
    const view = savedViews.select(id);
    if (!view) return;
    const { query: saved } = view;
    setSearchInput(saved.search ?? '');
    const savedSearch = saved.search ?? '';
    if (searchLengthNote(savedSearch) === null) setAppliedSearch(savedSearch);
    setSeverity(saved.severity ?? 'all');
    setAlertClass(saved.alertClass ?? 'all');
    setKind(saved.alertKind ?? 'all');
    setInterfaceFilter(
      saved.interfaceId
        ? { value: saved.interfaceId, isPrefix: false }
        : saved.interfaceIdPrefix
          ? { value: saved.interfaceIdPrefix, isPrefix: true }
          : null,
    );
    const range = viewRange(saved);
    if (range) {
      setCustomFrom(toLocalDateTimeInput(Date.parse(range.from)));
      setCustomTo(toLocalDateTimeInput(Date.parse(range.to)));
      setTimeRange('custom');
    }
  };

  // Only the selected cases the view lists can be sent, with the version they were listed
  // at; the button counts those, and the others stay selected for a view that lists them.
  const targets = useMemo(() => bulkTargets(cases, selectedIds), [cases, selectedIds]);

  const handleBulkAcknowledge = () => {
    if (targets.length === 0) return;
    return writes.run(() => bulkAcknowledge(targets));
  };

  const bulkAcknowledge = async (sent: typeof targets) => {
    const answer = await bulkAlertCases(BULK_ACKNOWLEDGE, sent);
    if (!answer.success || !answer.data) {
      // Nothing changed: the selection stays and the list is read again for fresh versions.
      setBulkMessage(answer.error?.message || 'The selected Alerts could not be acknowledged.');
      query.reload();
      return;
    }
    query.replaceCases(answer.data);
    const returned = answer.data;
    // A tick changed while the write was out stays as the operator left it.
    setSelectedIds((current) => remainingSelection(current, returned));
    setBulkMessage(bulkShortfallMessage(sent, returned));
  };

  const resetFilters = () => {
    setSeverity('all');
    setAlertClass('all');
    setKind('all');
    setTimeRange('24h');
  };

  const isPageSelected = isEveryListedSelected(selectedIds, cases);
  // While the queue shows its failure, the cases held belong to no answer for this view
  // (or there are none): the counts are unknown, not zero.
  const isKnown = query.loadError === null && query.hasAnswered;
  const countText =
    selectedIds.length > 0
      ? selectionCountText(selectedIds.length, targets.length)
      : !isKnown
        ? ''
        : appliedSearch
          ? `${total} matching Alert${total === 1 ? '' : 's'}`
          : `${total} active Alerts`;

  return (
    <div data-testid="alert-workbench" className="flex flex-col gap-4 pb-8">
      <WorkbenchSummary
        cases={cases}
        total={total}
        rangeLabel={timeRangeLabel(timeRange)}
        isKnown={isKnown}
        hasTiles={query.loadError === null}
        actions={
          targets.length > 0 && (
            // Disabled until a refused bulk has read the list again, so the next press is fresh.
            <Button
              loading={isBulkBusy}
              disabled={isBulkBusy || query.isLoading}
              onClick={() => void handleBulkAcknowledge()}
            >{`Acknowledge ${targets.length}`}</Button>
          )
        }
      />
      <ToolSection title="Alert queue" className="mx-6">
        <div className="flex flex-col gap-3">
          <WorkbenchToolbar
            searchInput={searchInput}
            searchNote={searchLengthNote(searchInput)}
            severity={severity}
            alertClass={alertClass}
            timeRange={timeRange}
            customFrom={customFrom}
            customTo={customTo}
            savedViews={savedViews}
            captures={capturesLine(queryInput)}
            visibleColumns={visibleColumns}
            onSearchInput={setSearchInput}
            onSearchKeyDown={handleSearchKeyDown}
            onSeverity={setSeverity}
            onClass={setAlertClass}
            onTimeRange={setTimeRange}
            onCustomFrom={setCustomFrom}
            onCustomTo={setCustomTo}
            onSelectView={handleSelectView}
            onSaveView={(asNew) => void savedViews.save(asNew, queryInput)}
            onColumns={(columns) => {
              setVisibleColumns(columns);
              writeVisibleColumns(columns);
            }}
          />
          <WorkbenchFiltersRow
            interfaceFilter={interfaceFilter}
            severity={severity}
            alertClass={alertClass}
            kind={kind}
            canReset={severity !== 'all' || alertClass !== 'all' || kind !== 'all' || timeRange !== '24h'}
            countText={countText}
            onClearInterface={() => setInterfaceFilter(null)}
            onClearSeverity={() => setSeverity('all')}
            onClearClass={() => setAlertClass('all')}
            onReset={resetFilters}
            onKind={setKind}
          />
          {query.skipped > 0 && (
            <p data-testid="alert-queue-skipped" className="text-desktop-xs text-text-secondary">
              {skippedRecordsNote(query.skipped, 'Alert', 'Alerts')}
            </p>
          )}
          {(query.rangeError || bulkMessage) && (
            <p
              role="alert"
              className="rounded-data border border-status-error/40 bg-status-error/10 px-3 py-2 text-desktop-sm text-status-error"
            >
              {query.rangeError ?? bulkMessage}
            </p>
          )}
          {(cases.length > 0 || selectedIds.length > 0) && (
            // Two plain actions rather than one that flips: a double press of either does
            // what one does, and neither drops a selected case the view does not list.
            <div className="flex gap-2">
              {cases.length > 0 && (
                <Button
                  size="sm"
                  variant="ghost"
                  disabled={isPageSelected}
                  onClick={() => setSelectedIds((current) => withListedSelected(current, cases))}
                >
                  Select all on page
                </Button>
              )}
              {selectedIds.length > 0 && (
                <Button size="sm" variant="ghost" onClick={() => setSelectedIds([])}>
                  Clear selection
                </Button>
              )}
            </div>
          )}
          <QueueListArea
            isLoading={query.isLoading}
            loadError={query.loadError}
            isEmpty={cases.length === 0}
            appliedSearch={appliedSearch}
            total={total}
            listed={cases.length}
            onRetry={query.reload}
            onResetAll={() => {
              setSearchInput('');
              setAppliedSearch('');
              resetFilters();
              focusSearch();
            }}
          >
            <AlertQueueTable
              cases={cases}
              visibleColumns={visibleColumns}
              term={appliedSearch}
              selectedIds={selectedIds}
              now={now}
              onToggleSelected={toggleSelected}
              onFocusedChange={setFocusedId}
              onExpandedChange={setExpandedId}
              onOpen={openCase}
              renderPeek={renderPeek}
            />
          </QueueListArea>
        </div>
      </ToolSection>
    </div>
  );
}
