import type { DiurnalProfileReport, InterfaceGroupList } from '@/client-core';
import { NO_VALUE } from '../shared/format';

export const ALL = '__all__';
export type NetworkWindow = '24h' | '7d' | '30d';
export const WINDOWS: { value: NetworkWindow; label: string }[] = [
  { value: '24h', label: 'Last 24 hours' },
  { value: '7d', label: 'Last 7 days' },
  { value: '30d', label: 'Last 30 days' },
];

/** The interface ids of the chosen group, or of every group, once each and sorted. */
export function interfaceChoices(groups: InterfaceGroupList | null, group: string | null): string[] {
  if (!groups) return [];
  const chosen = group === null ? groups.groups : groups.groups.filter((entry) => entry.group === group);
  return [...new Set(chosen.flatMap((entry) => entry.interfaceIds))].sort();
}

/** The selected leaf, or the first leaf when the selection is absent or gone from the list. */
export function effectiveLeaf(leaves: readonly string[] | null, selected: string | null): string | null {
  if (!leaves || leaves.length === 0) return null;
  return selected !== null && leaves.includes(selected) ? selected : leaves[0]!;
}

type DiurnalCell = DiurnalProfileReport['interfaces'][number]['cells'][number];

/** The busiest hour's line, or null when there are no cells to pick from. */
export function busiestHourLine(
  cells: readonly DiurnalCell[],
  days: number | null | undefined,
): string | null {
  let busiest: DiurnalCell | null = null;
  for (const cell of cells) {
    if (busiest === null || (cell.averageMessages ?? -Infinity) > (busiest.averageMessages ?? -Infinity))
      busiest = cell;
  }
  if (busiest === null) return null;
  const hour = String(busiest.hourOfDay).padStart(2, '0');
  const average = typeof busiest.averageMessages === 'number' ? busiest.averageMessages.toFixed(1) : NO_VALUE;
  const dayCount = typeof days === 'number' ? days : NO_VALUE;
  return `Busiest hour ${hour}:00 · ${average} messages averaged over ${dayCount} day${days === 1 ? '' : 's'}`;
}

export function rateLine(
  alerts: number,
  perThousand: number | null | undefined,
  messages: number | null | undefined,
) {
  if (perThousand === null || perThousand === undefined)
    return `${alerts} alerts · no messages in window, so no rate`;
  return `${alerts} alerts over ${messages ?? NO_VALUE} messages · ${perThousand.toFixed(2)} per 1,000`;
}
