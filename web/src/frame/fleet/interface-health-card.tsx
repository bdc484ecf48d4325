'use client';

import type { KeyboardEvent } from 'react';
import { ArrowUpRight } from 'lucide-react';
import type { MonitoredInterface } from '@/client-core';
import { cn, displayText } from '@/design-system';
import { formatAge, formatCount, plural, statusWord } from './fleet-model';

const BADGE_COLOURS: Record<string, { dot: string; text: string }> = {
  healthy: { dot: 'bg-accent-mint', text: 'text-accent-mint' },
  degraded: { dot: 'bg-status-warning', text: 'text-status-warning' },
  critical: { dot: 'bg-status-error', text: 'text-status-error' },
};
const UNKNOWN_BADGE = { dot: 'bg-text-tertiary', text: 'text-text-tertiary' };

function errorRateColour(rate: number): string {
  if (rate > 5) return 'text-status-error';
  if (rate > 1) return 'text-status-warning';
  return 'text-accent-mint';
}

export interface InterfaceHealthCardProps {
  item: MonitoredInterface;
  onClick: () => void;
}

/** One monitored interface at a glance: health, volume, error rate and latest activity. */
export function InterfaceHealthCard({ item, onClick }: InterfaceHealthCardProps) {
  const badge = BADGE_COLOURS[item.status] ?? UNKNOWN_BADGE;
  const isEvidence = item.stateBasis === 'recorded-evidence';
  const subtitle =
    [item.standard, item.messageFamilies.join(', '), item.transport].filter(Boolean).join(' · ') ||
    'Configured monitoring interface';
  const hasVolume = item.messageVolume24h > 0;

  const handleKey = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      onClick();
    }
  };

  return (
    <div
      role="button"
      tabIndex={0}
      data-testid="interface-card"
      onClick={onClick}
      onKeyDown={handleKey}
      className="group flex cursor-pointer flex-col gap-3 rounded-surface border border-border-subtle bg-surface-panel p-4 transition-colors hover:border-accent-current/60 focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none"
    >
      <div className="flex items-start justify-between gap-2">
        <span className={cn('inline-flex items-center gap-1.5 text-desktop-xs font-medium', badge.text)}>
          <span aria-hidden className={cn('h-2 w-2 rounded-full', badge.dot)} />
          {statusWord(item.status)}
        </span>
        <ArrowUpRight aria-hidden size={16} className="text-text-tertiary group-hover:text-accent-current" />
      </div>
      <div className="min-w-0">
        <h3 className="truncate text-desktop-base font-semibold text-text-primary">
          {displayText(item.name)}
        </h3>
        <p className="truncate text-desktop-xs text-text-secondary">{displayText(subtitle)}</p>
      </div>
      {isEvidence && (
        <span className="self-start rounded bg-surface-overlay px-2 py-0.5 text-[10px] text-text-secondary">
          Recorded evidence · not a live-state claim
        </span>
      )}
      <div className="grid grid-cols-2 gap-2">
        <div className="rounded-data bg-surface-raised p-2">
          <div className="text-[10px] tracking-wide text-text-tertiary uppercase">
            {isEvidence ? 'Recorded messages' : 'Message volume'}
          </div>
          <div className="text-desktop-lg font-semibold text-text-primary tabular-nums">
            {formatCount(item.messageVolume24h)}
          </div>
          <div className="text-[10px] text-text-tertiary">
            {item.metricWindow === 'persisted lifetime' ? 'Persisted lifetime total' : 'Messages processed'}
          </div>
        </div>
        <div className="rounded-data bg-surface-raised p-2">
          <div className="text-[10px] tracking-wide text-text-tertiary uppercase">Error rate</div>
          <div
            className={cn(
              'text-desktop-lg font-semibold tabular-nums',
              hasVolume ? errorRateColour(item.errorRate) : 'text-text-tertiary',
            )}
          >
            {hasVolume ? `${item.errorRate.toFixed(1)}%` : 'N/A'}
          </div>
          <div className="text-[10px] text-text-tertiary">Structural and transport failures</div>
        </div>
      </div>
      <div className="flex items-center justify-between gap-2 rounded-data bg-surface-raised px-2 py-1.5">
        <div>
          <div className="text-[10px] tracking-wide text-text-tertiary uppercase">Recent activity</div>
          <div className="text-desktop-xs text-text-secondary">{`Last message ${formatAge(item.lastMessageAt)}`}</div>
        </div>
        {/* The interface records carry no sparkline points yet; the space stays reserved. */}
        <div aria-hidden className="h-6 w-24" />
      </div>
      {item.recentAlertCount > 0 && (
        <p className="text-desktop-xs text-text-secondary">
          <strong className="text-text-primary">{formatCount(item.recentAlertCount)}</strong>
          {plural(item.recentAlertCount, ' content finding', ' content findings')} in the current alert
          window. Transport health and content conformity are reported separately.
        </p>
      )}
    </div>
  );
}
