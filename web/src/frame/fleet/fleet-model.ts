import type { InterfaceStatus, MonitoredInterface } from '@/client-core';

export type StatusFilter = 'all' | 'healthy' | 'degraded' | 'critical';

export const STATUS_WORDS: Record<InterfaceStatus, string> = {
  healthy: 'Healthy',
  degraded: 'Degraded',
  critical: 'Down',
  unknown: 'Unknown',
};

export function statusWord(status: string): string {
  return STATUS_WORDS[status as InterfaceStatus] ?? STATUS_WORDS.unknown;
}

export interface FleetSummary {
  total: number;
  healthy: number;
  degraded: number;
  down: number;
  volume: number;
  avgErrorRate: number;
  processed: boolean;
  evidenceMode: boolean;
}

/** Counts and the volume-weighted error rate over the whole list. */
export function summarizeFleet(interfaces: readonly MonitoredInterface[]): FleetSummary {
  let healthy = 0;
  let degraded = 0;
  let down = 0;
  let volume = 0;
  let weightedErrors = 0;
  let allEvidence = interfaces.length > 0;
  for (const item of interfaces) {
    if (item.status === 'healthy') healthy += 1;
    else if (item.status === 'degraded') degraded += 1;
    else if (item.status === 'critical') down += 1;
    volume += item.messageVolume24h;
    weightedErrors += item.errorRate * item.messageVolume24h;
    if (item.stateBasis !== 'recorded-evidence') allEvidence = false;
  }
  return {
    total: interfaces.length,
    healthy,
    degraded,
    down,
    volume,
    avgErrorRate: volume > 0 ? weightedErrors / volume : 0,
    processed: volume > 0,
    evidenceMode: allEvidence,
  };
}

/** The cards to show: by status filter, then by the search text as typed. */
export function filterInterfaces(
  interfaces: readonly MonitoredInterface[],
  filter: StatusFilter,
  search: string,
): MonitoredInterface[] {
  let result = filter === 'all' ? [...interfaces] : interfaces.filter((item) => item.status === filter);
  if (search.trim() !== '') {
    const needle = search.toLowerCase();
    result = result.filter((item) =>
      [item.name, item.status, item.vendorProfile ?? ''].some((field) =>
        field.toLowerCase().includes(needle),
      ),
    );
  }
  return result;
}

/** The transport without a final " listener"; null without a transport. */
export function routeLabel(transport: string | undefined): string | null {
  if (!transport) return null;
  return transport.replace(/ listener$/i, '');
}

/** "just now", "12m ago", "3h ago", "2d ago"; "not yet recorded" for an empty time. */
export function formatAge(timestamp: string | undefined, nowMs: number = Date.now()): string {
  if (!timestamp) return 'not yet recorded';
  const at = Date.parse(timestamp);
  if (Number.isNaN(at)) return 'not yet recorded';
  const minutes = Math.floor((nowMs - at) / 60000);
  if (minutes < 1) return 'just now';
  if (minutes < 60) return `${minutes}m ago`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours}h ago`;
  return `${Math.floor(hours / 24)}d ago`;
}

// One formatter for every count: Number.prototype.toLocaleString builds a new one on each
// call, which adds up over a few hundred cards. Same locale and grouping as that call.
let countFormat: Intl.NumberFormat | null = null;

export function formatCount(value: number): string {
  countFormat ??= new Intl.NumberFormat();
  return countFormat.format(value);
}

export function plural(count: number, singular: string, pluralForm: string): string {
  return count === 1 ? singular : pluralForm;
}
