'use client';

import { useCallback, useEffect, useRef, useState } from 'react';
import { rangeWindow, type TimeRangeValue } from './alert-catalog';
import { getAlertCases } from './alert-case-client';
import type { AlertCase } from './alert-case-records';

export const QUEUE_LIMIT = 50;
export const OPEN_STATUSES = 'Open,Investigating';
const LOAD_FAILED = 'The alert queue could not be loaded from Bridge.';

export interface InterfaceFilter {
  value: string;
  isPrefix: boolean;
}

export interface WorkbenchQueryInput {
  appliedSearch: string;
  severity: string;
  alertClass: string;
  kind: string;
  interfaceFilter: InterfaceFilter | null;
  timeRange: TimeRangeValue;
  customFrom: string;
  customTo: string;
}

export interface WorkbenchQuery {
  cases: AlertCase[];
  total: number;
  /** How many cases of the last answer could not be read and are left out. */
  skipped: number;
  isLoading: boolean;
  /** Whether any query has been answered yet. */
  hasAnswered: boolean;
  loadError: string | null;
  rangeError: string | null;
  /** Runs the query again with the current inputs. */
  reload: () => void;
  /** Replaces listed cases by id with the given ones. */
  replaceCases: (updated: readonly AlertCase[]) => void;
}

/**
 * The workbench list: queried whenever an input changes, and only the answer of
 * the latest query is applied.
 */
export function useWorkbenchQuery(
  input: WorkbenchQueryInput,
  onListed: (cases: AlertCase[]) => void,
): WorkbenchQuery {
  const [cases, setCases] = useState<AlertCase[]>([]);
  const [total, setTotal] = useState(0);
  const [skipped, setSkipped] = useState(0);
  const [isQuerying, setIsQuerying] = useState(true);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [hasAnswered, setHasAnswered] = useState(false);
  const [reloads, setReloads] = useState(0);
  const sequence = useRef(0);
  const onListedRef = useRef(onListed);
  useEffect(() => {
    onListedRef.current = onListed;
  });

  const { appliedSearch, severity, alertClass, kind, interfaceFilter, timeRange, customFrom, customTo } =
    input;
  const filterValue = interfaceFilter?.value;
  const filterIsPrefix = interfaceFilter?.isPrefix;

  // A custom range that cannot be sent shows its message and sends nothing; the
  // cases listed before stay under it.
  const window = rangeWindow(timeRange, customFrom, customTo);
  const rangeError = 'error' in window ? window.error : null;

  useEffect(() => {
    sequence.current += 1;
    const mine = sequence.current;
    const bounds = rangeWindow(timeRange, customFrom, customTo);
    if ('error' in bounds) return;
    // eslint-disable-next-line react-hooks/set-state-in-effect -- marks the start of a Bridge call
    setIsQuerying(true);
    const query = {
      search: appliedSearch || undefined,
      status: OPEN_STATUSES,
      severity: severity === 'all' ? undefined : severity,
      alertClass: alertClass === 'all' ? undefined : alertClass,
      alertKind: kind === 'all' ? undefined : kind,
      ...(filterValue === undefined
        ? {}
        : filterIsPrefix
          ? { interfaceIdPrefix: filterValue }
          : { interfaceId: filterValue }),
      limit: QUEUE_LIMIT,
      from: bounds.from,
      to: bounds.to,
    };
    getAlertCases(query).then(
      (answer) => {
        if (mine !== sequence.current) return;
        if (answer.success && answer.data) {
          setCases(answer.data.items);
          setTotal(answer.data.total);
          setSkipped(answer.data.skipped);
          setLoadError(null);
          setHasAnswered(true);
          onListedRef.current(answer.data.items);
        } else {
          setLoadError(answer.error?.message || LOAD_FAILED);
        }
        setIsQuerying(false);
      },
      () => {
        if (mine !== sequence.current) return;
        setLoadError(LOAD_FAILED);
        setIsQuerying(false);
      },
    );
  }, [
    appliedSearch,
    severity,
    alertClass,
    kind,
    filterValue,
    filterIsPrefix,
    timeRange,
    customFrom,
    customTo,
    reloads,
  ]);

  const reload = useCallback(() => setReloads((count) => count + 1), []);
  const replaceCases = useCallback((updated: readonly AlertCase[]) => {
    const byId = new Map(updated.map((c) => [c.id, c]));
    setCases((current) => current.map((c) => byId.get(c.id) ?? c));
  }, []);

  return {
    cases,
    total,
    skipped,
    isLoading: isQuerying && rangeError === null,
    hasAnswered,
    loadError,
    rangeError,
    reload,
    replaceCases,
  };
}
