import { cn } from '@/design-system';

const TONES: Record<string, string> = {
  critical: 'bg-status-error/15 text-status-error border-status-error/40',
  error: 'bg-status-error/10 text-status-error border-status-error/30',
  warning: 'bg-status-warning/10 text-status-warning border-status-warning/30',
  info: 'bg-status-info/10 text-status-info border-status-info/30',
};

export const SEVERITY_LABELS: Record<string, string> = {
  info: 'Info',
  warning: 'Warning',
  error: 'Error',
  critical: 'Critical',
};

export function SeverityPill({ severity, className }: { severity: string; className?: string }) {
  return (
    <span
      data-severity={severity}
      className={cn(
        'inline-flex items-center rounded-full border px-2 text-[11px] leading-4 font-semibold',
        TONES[severity] ?? 'border-border-default text-text-secondary',
        className,
      )}
    >
      {SEVERITY_LABELS[severity] ?? severity}
    </span>
  );
}
