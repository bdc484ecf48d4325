import type { ReactNode } from 'react';
import { ErrorState, ToolEmptyState } from '@/design-system';
import { QUEUE_LIMIT } from './use-workbench-query';

export interface QueueListAreaProps {
  isLoading: boolean;
  loadError: string | null;
  isEmpty: boolean;
  appliedSearch: string;
  total: number;
  listed: number;
  onRetry: () => void;
  onResetAll: () => void;
  /** The table, shown when there are cases. */
  children: ReactNode;
}

/** One of the queue's four states: loading, unavailable, nothing matching, or the table. */
export function QueueListArea(props: QueueListAreaProps) {
  if (props.isLoading) {
    return <p className="py-8 text-center text-desktop-sm text-text-secondary">Loading Alerts…</p>;
  }
  if (props.loadError) {
    return (
      <ErrorState
        title="Alert queue unavailable"
        description={props.loadError}
        retryLabel="Retry"
        onRetry={props.onRetry}
      />
    );
  }
  if (props.isEmpty) {
    return (
      <ToolEmptyState
        title="No Alerts match this view"
        description={
          props.appliedSearch
            ? `No active Alerts match “${props.appliedSearch}”.`
            : 'Adjust the current filters, or wait for a new monitoring finding.'
        }
        actionLabel="Reset search and filters"
        onAction={props.onResetAll}
      />
    );
  }
  return (
    <>
      {props.children}
      {props.total > props.listed && (
        <p className="text-desktop-xs text-text-secondary">
          {`Only the first ${QUEUE_LIMIT} of ${props.total.toLocaleString()} matching Alerts are listed; narrow the view to see the rest.`}
        </p>
      )}
    </>
  );
}
