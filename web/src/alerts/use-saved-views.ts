'use client';

import { useCallback, useEffect, useState } from 'react';
import { textBoundNote, type TextBound } from '@/client-core';
import { useWriteGuard } from '@/design-system';
import { lookupKind, queueClassLabel, rangeWindow, type TimeRangeValue } from './alert-catalog';
import {
  createAlertSavedView,
  deleteAlertSavedView,
  getAlertSavedViews,
  updateAlertSavedView,
} from './alert-case-client';
import { LOCAL_WORKSPACE, type AlertSavedView, type AlertViewQuery } from './alert-case-records';
import type { WorkbenchQueryInput } from './use-workbench-query';

export const NO_VIEW = 'none';

/** "Captures …" under the popover's heading. */
export function capturesLine(input: WorkbenchQueryInput): string {
  const parts: string[] = [];
  if (input.severity !== 'all') parts.push(`severity ${input.severity}`);
  if (input.alertClass !== 'all') parts.push(queueClassLabel(input.alertClass));
  if (input.kind !== 'all') parts.push(`${lookupKind(input.kind)?.label ?? input.kind} alerts`);
  if (input.appliedSearch) parts.push(`search “${input.appliedSearch}”`);
  if (input.interfaceFilter) {
    parts.push(
      `interface ${input.interfaceFilter.value}${input.interfaceFilter.isPrefix ? ' and its channels' : ''}`,
    );
  }
  if (input.timeRange === 'custom') parts.push('a fixed custom window');
  return `Captures ${parts.length > 0 ? parts.join(' · ') : 'no filters (every active Alert)'}.`;
}

/** The query a view stores; relative ranges are not stored. */
export function viewQuery(
  input: WorkbenchQueryInput,
): { ok: true; query: AlertViewQuery } | { ok: false; error: string } {
  const query: AlertViewQuery = {};
  if (input.appliedSearch) query.search = input.appliedSearch;
  if (input.severity !== 'all') query.severity = input.severity;
  if (input.alertClass !== 'all') query.alertClass = input.alertClass;
  if (input.kind !== 'all') query.alertKind = input.kind;
  if (input.interfaceFilter) {
    if (input.interfaceFilter.isPrefix) query.interfaceIdPrefix = input.interfaceFilter.value;
    else query.interfaceId = input.interfaceFilter.value;
  }
  if (input.timeRange === 'custom') {
    const window = rangeWindow('custom', input.customFrom, input.customTo);
    if ('error' in window) return { ok: false, error: window.error };
    query.from = window.from;
    query.to = window.to;
  }
  return { ok: true, query };
}

/** The write a press started, while it runs. */
const VIEW_NAME_BOUND: TextBound = { carrier: 'body', what: 'View names', to: 'save the view' };

/** What the name field says of a name too long to send; null for any other name. */
export function viewNameNote(name: string): string | null {
  return textBoundNote(name.trim(), VIEW_NAME_BOUND);
}

export type SavedViewWrite = 'create' | 'update' | 'delete';

export interface SavedViews {
  views: AlertSavedView[];
  selectedId: string;
  name: string;
  isShared: boolean;
  message: string | null;
  /** Why the latest read of the list failed, or null when it answered. */
  loadError: string | null;
  /** The write running now, or null; its controls take no other press meanwhile. */
  pendingWrite: SavedViewWrite | null;
  /** Reads the list again. */
  reload: () => Promise<void>;
  setName: (name: string) => void;
  setIsShared: (shared: boolean) => void;
  select: (id: string) => AlertSavedView | null;
  save: (asNew: boolean, input: WorkbenchQueryInput) => Promise<void>;
  remove: () => Promise<void>;
}

export function useSavedViews(): SavedViews {
  const [views, setViews] = useState<AlertSavedView[]>([]);
  const [selectedId, setSelectedId] = useState(NO_VIEW);
  const [name, setName] = useState('');
  const [isShared, setIsShared] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  // One write at a time over the views: a press while one runs is ignored.
  const writes = useWriteGuard<SavedViewWrite>();
  const writeOnce = (write: SavedViewWrite, run: () => Promise<void>) => writes.run(run, 'view', write);

  const load = useCallback(async () => {
    const answer = await getAlertSavedViews(LOCAL_WORKSPACE);
    if (answer.success && answer.data) {
      setViews(answer.data);
      setLoadError(null);
    } else {
      // Without this the selector would offer only "No saved view", as if none were saved.
      setLoadError(answer.error?.message || 'The saved views could not be read.');
    }
  }, []);

  useEffect(() => {
    // eslint-disable-next-line react-hooks/set-state-in-effect -- reads the Bridge, an outside system
    void load();
  }, [load]);

  const select = (id: string): AlertSavedView | null => {
    setSelectedId(id);
    setMessage(null);
    const view = views.find((candidate) => candidate.id === id) ?? null;
    if (view) {
      setName(view.name);
      setIsShared(view.visibility === 'Shared');
    }
    return view;
  };

  const save = async (asNew: boolean, input: WorkbenchQueryInput) => {
    const trimmed = name.trim();
    if (trimmed === '') {
      setMessage('Name this view before saving it.');
      return;
    }
    if (viewNameNote(trimmed) !== null) return;
    const captured = viewQuery(input);
    if (!captured.ok) {
      setMessage(captured.error);
      return;
    }
    const view = {
      name: trimmed,
      visibility: isShared ? ('Shared' as const) : ('Private' as const),
      query: captured.query,
    };
    const isUpdate = !asNew && selectedId !== NO_VIEW;
    await writeOnce(isUpdate ? 'update' : 'create', async () => {
      const answer = isUpdate
        ? await updateAlertSavedView(LOCAL_WORKSPACE, selectedId, view)
        : await createAlertSavedView(LOCAL_WORKSPACE, view);
      if (answer.success && answer.data) {
        setMessage(null);
        setSelectedId(answer.data.id);
        await load();
      } else {
        setMessage(answer.error?.message || 'The view could not be saved.');
      }
    });
  };

  const remove = async () => {
    if (selectedId === NO_VIEW) return;
    await writeOnce('delete', async () => {
      const answer = await deleteAlertSavedView(LOCAL_WORKSPACE, selectedId);
      if (answer.success) {
        setMessage(null);
        setSelectedId(NO_VIEW);
        setName('');
        await load();
      } else {
        setMessage(answer.error?.message || 'The view could not be deleted.');
      }
    });
  };

  return {
    views,
    selectedId,
    name,
    isShared,
    message,
    loadError,
    pendingWrite: writes.busyAs('view'),
    reload: load,
    setName,
    setIsShared,
    select,
    save,
    remove,
  };
}

/** The time-range part of applying a view: only a view with both bounds switches to custom. */
export function viewRange(query: AlertViewQuery): { from: string; to: string } | null {
  return query.from && query.to ? { from: query.from, to: query.to } : null;
}

export type { TimeRangeValue };
