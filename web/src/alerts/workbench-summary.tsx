import { ModuleHero } from '@/design-system';
import type { ReactNode } from 'react';
import type { AlertCase } from './alert-case-records';

export interface WorkbenchSummaryProps {
  cases: readonly AlertCase[];
  total: number;
  rangeLabel: string;
  /** False while the queue has no good answer for the current view: the figures are unknown. */
  isKnown?: boolean;
  /** False while the queue shows its failure: the tiles give way, so the failure is in view. */
  hasTiles?: boolean;
  actions?: ReactNode;
}

function Tile({ label, value, detail }: { label: string; value: number | null; detail: string }) {
  return (
    <div className="rounded-surface border border-border-subtle bg-surface-panel px-4 py-3">
      <p className="text-desktop-xs text-text-secondary">{label}</p>
      <p className="mt-1 text-desktop-xl font-semibold tabular-nums">
        {value === null ? '—' : value.toLocaleString()}
      </p>
      <p className="text-desktop-xs text-text-tertiary">{detail}</p>
    </div>
  );
}

/** The hero and the four tiles above the queue. */
export function WorkbenchSummary({
  cases,
  total,
  rangeLabel,
  isKnown = true,
  hasTiles = true,
  actions,
}: WorkbenchSummaryProps) {
  const listed = cases.length;
  const open = cases.filter((c) => c.status === 'Open').length;
  const occurrences = cases.reduce((sum, c) => sum + c.occurrenceCount, 0);
  const critical = cases.filter((c) => c.effectiveSeverity === 'critical').length;
  // With more matches than the page lists, the hero counts them all.
  const active = Math.max(listed, total);
  const known = (value: number) => (isKnown ? value : null);
  return (
    <>
      <ModuleHero
        compact
        eyebrow="Norv Console"
        title="Alert workbench"
        description="Grouped investigation cases across clinical content, conformance, drift, routing, and delivery."
        status={isKnown ? `${active.toLocaleString()} active alerts` : 'Active alerts unknown'}
        actions={actions}
      />
      {hasTiles && (
        <section
          aria-label="Alert operational summary"
          className="grid grid-cols-2 gap-3 px-6 pt-4 lg:grid-cols-4"
        >
          <Tile
            label="Active Alerts"
            value={known(listed)}
            detail={`${isKnown ? open : '—'} awaiting review`}
          />
          <Tile label="Occurrences" value={known(occurrences)} detail={rangeLabel} />
          <Tile label="Critical" value={known(critical)} detail="Immediate attention" />
          <Tile label="Investigating" value={known(listed - open)} detail="Owned work" />
        </section>
      )}
    </>
  );
}
