'use client';

import { History, Search, ShieldCheck } from 'lucide-react';
import { useState } from 'react';
import { useNorvStore, type Deviation } from '@/client-core';
import { Badge, EmptyState, Input, displayText, BridgeTextBlock } from '@/design-system';
import { DeviationAnalysisPanel, localDateTime, statusBadge } from './deviation-panel';

export function DeviationsScreen() {
  const deviations = useNorvStore((state) => state.deviations);
  if (deviations.length === 0) {
    return (
      <div className="flex h-full items-center justify-center p-desktop-md">
        <EmptyState
          icon={<ShieldCheck aria-hidden size={32} className="text-status-success" />}
          title="No deviations detected"
          description="Deviations are detected when Norv notices a statistical shift in message patterns — a field format change, a new segment, a value-set drift. They will appear here as they are discovered."
        />
      </div>
    );
  }
  return (
    <div className="flex flex-col gap-4 overflow-auto p-desktop-md">
      {deviations.map((deviation) => (
        <DeviationAnalysisPanel key={deviation.id} deviation={deviation} />
      ))}
    </div>
  );
}

export function matchesDeviation(deviation: Deviation, search: string): boolean {
  const needle = search.trim().toLowerCase();
  if (needle === '') return true;
  return [
    deviation.sourceInterfaceName,
    deviation.vendorProfile ?? '',
    deviation.deviationType,
    deviation.description,
  ]
    .map((text) => text.toLowerCase())
    .some((text) => text.includes(needle));
}

export function RemediationHistoryScreen() {
  const deviations = useNorvStore((state) => state.deviations);
  const [search, setSearch] = useState('');
  const shown = deviations.filter((deviation) => matchesDeviation(deviation, search));
  const searching = search.trim() !== '';
  return (
    <div className="flex h-full flex-col gap-4 overflow-auto p-desktop-md">
      <div className="flex flex-wrap items-center gap-3">
        <History aria-hidden size={18} className="text-accent-current" />
        <h1 className="cv-text-title">Remediation History</h1>
        <div className="ml-auto w-80">
          <Input
            inputSize="sm"
            aria-label="Search remediation history"
            leftIcon={<Search aria-hidden size={14} />}
            placeholder="Search by interface, vendor, type..."
            value={search}
            onChange={(event) => setSearch(event.target.value)}
          />
        </div>
      </div>
      {shown.length === 0 ? (
        <p className="text-desktop-sm text-text-secondary">
          {searching ? 'No deviations match your search.' : 'No deviations recorded yet.'}
        </p>
      ) : (
        <ul className="flex flex-col gap-2">
          {shown.map((deviation) => {
            const badge = statusBadge(deviation.status);
            return (
              <li
                key={deviation.id}
                className="rounded-surface border border-shell-border bg-surface-panel p-3 text-desktop-sm"
              >
                <div className="flex flex-wrap items-center gap-2">
                  <span className="font-medium">{displayText(deviation.sourceInterfaceName)}</span>
                  <Badge size="sm" variant={badge.variant}>
                    {badge.label}
                  </Badge>
                  <Badge size="sm" variant="neutral">
                    {displayText(deviation.deviationType)}
                  </Badge>
                </div>
                <BridgeTextBlock className="text-text-secondary" text={deviation.description} />
                <p className="text-desktop-xs text-text-tertiary">
                  {deviation.affectedMessageCount} messages • {localDateTime(deviation.detectedAt)}
                </p>
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}
