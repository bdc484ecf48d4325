import { AlertTriangle, History } from 'lucide-react';
import { Button } from './button';
import { cn } from './lib/cn';

export interface StaleNoticeProps {
  /** When the figures on screen were last read; null when that is not known. */
  since: number | null;
  /** Why the latest refresh failed. */
  reason: string;
  onRetry: () => void;
  /** What the screen keeps showing, in the plural ("figures", "alerts"). */
  subject?: string;
  className?: string;
}

/** The local wall-clock time of a read, with seconds: "14:02:10". */
export function formatReadTime(time: number): string {
  return new Date(time).toLocaleTimeString([], {
    hour: '2-digit',
    minute: '2-digit',
    second: '2-digit',
    hour12: false,
  });
}

/** The notice's first line: what failed and how old the figures on screen are. */
export function staleNoticeTitle(since: number | null, subject = 'figures'): string {
  return since === null
    ? `Refresh failed — showing earlier ${subject}`
    : `Refresh failed — showing ${subject} from ${formatReadTime(since)}`;
}

// The tone of a notice: figures kept from an earlier read, or a read with nothing to show.
const TONES = {
  stale: {
    role: 'status',
    slot: 'stale-notice',
    box: 'border-status-warning/40 bg-status-warning/10',
    icon: <History aria-hidden size={16} className="shrink-0 text-status-warning" />,
  },
  unavailable: {
    role: 'alert',
    slot: 'unavailable-notice',
    box: 'border-status-error/40 bg-status-error/10',
    icon: <AlertTriangle aria-hidden size={16} className="shrink-0 text-status-error" />,
  },
} as const;

/** One line: the tone's icon, what happened, why, and Retry. */
function NoticeLine(props: {
  tone: keyof typeof TONES;
  title: string;
  reason: string;
  onRetry: () => void;
  className?: string;
}) {
  const tone = TONES[props.tone];
  return (
    <div
      role={tone.role}
      data-slot={tone.slot}
      className={cn(
        'flex flex-wrap items-center gap-x-3 gap-y-1 rounded-data border px-3 py-2 text-desktop-sm',
        tone.box,
        props.className,
      )}
    >
      {tone.icon}
      <span className="font-medium text-text-primary">{props.title}</span>
      <span className="min-w-0 flex-1 text-text-secondary">{props.reason}</span>
      <Button size="sm" variant="secondary" onClick={props.onRetry}>
        Retry
      </Button>
    </div>
  );
}

/**
 * Says that a screen's periodic refresh failed and the figures on screen are the last
 * good ones, since when, why, with a way to try again. The screen drops it at its next
 * good read.
 */
export function StaleNotice({ since, reason, onRetry, subject, className }: StaleNoticeProps) {
  return (
    <NoticeLine
      tone="stale"
      title={staleNoticeTitle(since, subject)}
      reason={reason}
      onRetry={onRetry}
      className={className}
    />
  );
}

export interface UnavailableNoticeProps {
  /** What could not be read, as "… unavailable". */
  title: string;
  reason: string;
  onRetry: () => void;
  className?: string;
}

/**
 * Says, above what a screen shows of its other reads, that one read it refreshes could
 * not be read and that nothing earlier of it is there to show, why, with a way to try again.
 */
export function UnavailableNotice({ title, reason, onRetry, className }: UnavailableNoticeProps) {
  return (
    <NoticeLine tone="unavailable" title={title} reason={reason} onRetry={onRetry} className={className} />
  );
}

export interface RefreshFailureNoticeProps {
  /** The latest refresh's failure: since when what is on screen is old, or null when nothing was read. */
  failure: { since: number | null; reason: string };
  /** The title when nothing earlier was read, as "… unavailable". */
  title: string;
  /** What the screen keeps showing after a good read, in the plural. */
  subject: string;
  onRetry: () => void;
  className?: string;
}

/** A failed refresh said as it stands: over what an earlier read gave, or in place of it. */
export function RefreshFailureNotice({
  failure,
  title,
  subject,
  onRetry,
  className,
}: RefreshFailureNoticeProps) {
  return failure.since === null ? (
    <UnavailableNotice className={className} title={title} reason={failure.reason} onRetry={onRetry} />
  ) : (
    <StaleNotice
      className={className}
      since={failure.since}
      reason={failure.reason}
      subject={subject}
      onRetry={onRetry}
    />
  );
}
