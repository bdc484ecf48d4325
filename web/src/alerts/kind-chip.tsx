import {
  Ban,
  Copy,
  FileExclamationPoint,
  FingerprintPattern,
  ListOrdered,
  PlugZap,
  ShieldOff,
  Stethoscope,
  TrendingUp,
  TriangleAlert,
  type LucideIcon,
} from 'lucide-react';
import { Badge, cn, displayText } from '@/design-system';
import { lookupKind, mpiEndpoint } from './alert-catalog';

const ICONS: Record<string, LucideIcon> = {
  copy: Copy,
  'list-ordered': ListOrdered,
  'plug-zap': PlugZap,
  'trending-up': TrendingUp,
  'file-exclamation-point': FileExclamationPoint,
  'triangle-alert': TriangleAlert,
  stethoscope: Stethoscope,
  'fingerprint-pattern': FingerprintPattern,
  'shield-off': ShieldOff,
  ban: Ban,
};

/** A detector's icon by its lucide name; an unknown name draws "ban". */
export function KindIcon({ name, size }: { name: string; size: number }) {
  const Glyph: LucideIcon = ICONS[name] ?? Ban;
  return <Glyph aria-hidden size={size} />;
}

export interface KindChipProps {
  kind: string | null | undefined;
  title?: string;
}

/** The detector's chip; a coverage gap is dashed and names its MPI endpoint when the title does. */
export function KindChip({ kind, title }: KindChipProps) {
  const detector = lookupKind(kind);
  if (!detector) return null;
  const isGap = detector.nature === 'coverage-gap';
  const endpoint = isGap && title ? mpiEndpoint(title) : null;
  return (
    // In a narrow column the endpoint moves under the chip rather than being squeezed; only an
    // endpoint longer than the whole column is cut short, with its tooltip.
    <span className="inline-flex max-w-full min-w-0 flex-wrap items-center gap-x-1 gap-y-0.5">
      {/* A native tooltip: fifty rows of popover tooltips would slow every keyboard step. */}
      <span
        title={detector.description}
        data-slot="kind-chip"
        data-kind={detector.kind}
        className={cn(
          'inline-flex shrink-0 items-center gap-1 rounded-full border px-1.5 text-[11px] leading-4 text-text-secondary',
          isGap ? 'border-dashed border-status-warning text-status-warning' : 'border-border-default',
        )}
      >
        <KindIcon name={detector.icon} size={11} />
        {detector.label}
      </span>
      {endpoint && (
        <Badge
          variant="neutral"
          size="sm"
          className="block max-w-full min-w-0 truncate normal-case"
          title={`MPI endpoint: ${displayText(endpoint)}`}
        >
          {displayText(endpoint)}
        </Badge>
      )}
    </span>
  );
}
