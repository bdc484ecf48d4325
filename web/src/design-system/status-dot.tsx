import { cn } from './lib/cn';

export type HealthStatus = 'healthy' | 'degraded' | 'down' | 'unknown';

const STATUS: Record<HealthStatus, { label: string; colour: string }> = {
  healthy: { label: 'Healthy', colour: 'bg-status-success' },
  degraded: { label: 'Degraded', colour: 'bg-[var(--shell-accent)]' },
  down: { label: 'Down', colour: 'bg-status-error' },
  unknown: { label: 'Unknown', colour: 'bg-text-tertiary' },
};

export interface StatusDotProps {
  status: HealthStatus;
  size?: 'md' | 'sm';
  pulse?: boolean;
  className?: string;
}

export function StatusDot({ status, size = 'md', pulse = false, className }: StatusDotProps) {
  const { label, colour } = STATUS[status];
  const dimension = size === 'md' ? 'size-2' : 'size-1.5';
  return (
    <span
      data-slot="status-dot"
      data-status={status}
      role="img"
      aria-label={label}
      className={cn('relative inline-flex shrink-0', dimension, className)}
    >
      {pulse && (
        <span aria-hidden className={cn('absolute inset-0 animate-ping rounded-full opacity-60', colour)} />
      )}
      <span aria-hidden className={cn('relative inline-flex rounded-full', dimension, colour)} />
    </span>
  );
}
