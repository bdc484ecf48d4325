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

function Tile({ label, value, detail }: SummaryTile) {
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

export interface SummaryTile {
  label: string;
  /** Null while the figure is unknown. */
  value: number | null;
  detail: string;
}

/**
 * The four tiles. The Bridge gives the number of matching cases in all but the other
 * figures only of the cases it listed, so when it listed fewer than match, "Active
 * Alerts" counts every match (as the hero does) and each figure taken from the listed
 * cases says that it is.
 */
export function summaryTiles(
  cases: readonly AlertCase[],
  total: number,
  rangeLabel: string,
  isKnown = true,
): SummaryTile[] {
  const listed = cases.length;
  const open = cases.filter((c) => c.status === 'Open').length;
  const occurrences = cases.reduce((sum, c) => sum + c.occurrenceCount, 0);
  const critical = cases.filter((c) => c.effectiveSeverity === 'critical').length;
  const active = Math.max(listed, total);
  const isPartial = isKnown && active > listed;
  const listedText = listed.toLocaleString();
  const scoped = (detail: string) => (isPartial ? `In the ${listedText} listed · ${detail}` : detail);
  const known = (value: number) => (isKnown ? value : null);
  return [
    {
      label: 'Active Alerts',
      value: known(active),
      detail: !isKnown
        ? '— awaiting review'
        : isPartial
          ? `${open.toLocaleString()} of the ${listedText} listed awaiting review`
          : `${open.toLocaleString()} awaiting review`,
    },
    { label: 'Occurrences', value: known(occurrences), detail: scoped(rangeLabel) },
    { label: 'Critical', value: known(critical), detail: scoped('Immediate attention') },
    { label: 'Investigating', value: known(listed - open), detail: scoped('Owned work') },
  ];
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
  // With more matches than the page lists, the hero counts them all.
  const active = Math.max(cases.length, total);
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
          {summaryTiles(cases, total, rangeLabel, isKnown).map((tile) => (
            <Tile key={tile.label} {...tile} />
          ))}
        </section>
      )}
    </>
  );
}
