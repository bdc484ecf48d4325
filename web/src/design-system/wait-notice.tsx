import { Hourglass } from 'lucide-react';
import { Button } from './button';
import { cn } from './lib/cn';

export const NOT_ANSWERED_YET = 'The Bridge has not answered yet…';

export interface WaitNoticeProps {
  /** What is being waited for and that the wait goes on. */
  message?: string;
  onCancel: () => void;
  cancelLabel?: string;
  className?: string;
}

/**
 * Says that something the operator asked for is slow, while it keeps waiting, and offers
 * to stop it. A status, not an alert: nothing has failed.
 */
export function WaitNotice({
  message = NOT_ANSWERED_YET,
  onCancel,
  cancelLabel = 'Cancel',
  className,
}: WaitNoticeProps) {
  return (
    <div
      role="status"
      data-slot="wait-notice"
      className={cn('flex flex-wrap items-center gap-2 text-desktop-sm text-status-warning', className)}
    >
      <Hourglass aria-hidden size={14} />
      <span>{message}</span>
      <Button variant="secondary" size="sm" onClick={onCancel}>
        {cancelLabel}
      </Button>
    </div>
  );
}
