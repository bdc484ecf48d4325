'use client';

import { useState, useSyncExternalStore } from 'react';
import { Download, Trash2 } from 'lucide-react';
import { saveBlob, VALUE_EVENTS, type ValueLedger, type ValueReceipt } from '@/client-core';
import { Button, useWriteGuard } from '@/design-system';
import { SettingsSection, StatusLine } from '../common/settings-section';

const RECENT_COUNT = 10;
const NO_RECEIPTS: ValueReceipt[] = [];

export interface PaidValueHistoryPanelProps {
  repository: Pick<ValueLedger, 'subscribe' | 'getSnapshot' | 'exportJson' | 'delete'>;
  productName: string;
  /**
   * Saves a text file, settling once the save has ended; by default the page saves it as
   * JSON through a temporary link.
   */
  download?: (fileName: string, text: string) => Promise<unknown> | void;
}

async function downloadJsonText(fileName: string, text: string): Promise<void> {
  if (typeof document === 'undefined') return;
  await saveBlob(new Blob([text], { type: 'application/json' }), fileName);
}

function moment(receipt: ValueReceipt): string | undefined {
  return receipt.properties.corvaneValueMoment;
}

function SummaryCell({ label, value }: { label: string; value: number }) {
  return (
    <div className="rounded-data border border-border-subtle bg-surface-raised p-3">
      <dt className="text-desktop-xs text-text-secondary">{label}</dt>
      <dd className="text-desktop-xl font-semibold text-text-primary tabular-nums">{value}</dd>
    </div>
  );
}

/** What this device recorded of completed outcomes: counts, the latest ten, export and clear. */
export function PaidValueHistoryPanel({
  repository,
  productName,
  download = downloadJsonText,
}: PaidValueHistoryPanelProps) {
  const receipts = useSyncExternalStore(repository.subscribe, repository.getSnapshot, () => NO_RECEIPTS);
  const [isConfirmingClear, setIsConfirmingClear] = useState(false);
  const [clearFailed, setClearFailed] = useState(false);
  const writes = useWriteGuard();
  const isEmpty = receipts.length === 0;
  const firstCount = receipts.filter((receipt) => moment(receipt) === 'first').length;
  const repeatCount = receipts.filter((receipt) => moment(receipt) === 'repeat').length;

  const handleConfirmClear = () => {
    const { ok } = repository.delete({ scope: 'all' });
    setClearFailed(!ok);
    setIsConfirmingClear(false);
  };

  return (
    <SettingsSection
      title="Your value history"
      description={`${productName} keeps this content-free evidence on this device. It records completed outcomes, never messages, patient data, prompts, endpoints, or customer labels.`}
    >
      <div className="mb-4 flex flex-wrap items-center gap-2">
        <Button
          variant="secondary"
          size="sm"
          disabled={isEmpty}
          loading={writes.isBusy()}
          leftIcon={<Download aria-hidden size={14} />}
          onClick={() =>
            void writes.run(async () => {
              await download(`${productName.toLowerCase()}-value-history.json`, repository.exportJson());
            })
          }
        >
          Export JSON
        </Button>
        {isConfirmingClear ? (
          <div role="group" aria-label="Clear value history?" className="flex items-center gap-2">
            <Button variant="danger" size="sm" onClick={handleConfirmClear}>
              Confirm clear
            </Button>
            <Button variant="ghost" size="sm" onClick={() => setIsConfirmingClear(false)}>
              Cancel
            </Button>
          </div>
        ) : (
          <Button
            variant="secondary"
            size="sm"
            disabled={isEmpty}
            leftIcon={<Trash2 aria-hidden size={14} />}
            onClick={() => {
              setClearFailed(false);
              setIsConfirmingClear(true);
            }}
          >
            Clear history
          </Button>
        )}
      </div>
      {clearFailed && <StatusLine tone="error">Could not clear history</StatusLine>}
      <dl className="mb-4 grid grid-cols-3 gap-3">
        <SummaryCell label="Completed outcomes" value={receipts.length} />
        <SummaryCell label="First value moments" value={firstCount} />
        <SummaryCell label="Repeat value moments" value={repeatCount} />
      </dl>
      {isEmpty ? (
        <p className="text-desktop-sm text-text-secondary">Completed paid-value outcomes will appear here.</p>
      ) : (
        <>
          <h3 id="recent-value-outcomes" className="mb-2 text-desktop-sm font-semibold text-text-primary">
            Recent value outcomes
          </h3>
          <ul aria-labelledby="recent-value-outcomes" className="flex flex-col divide-y divide-border-subtle">
            {receipts.slice(0, RECENT_COUNT).map((receipt) => (
              <li key={receipt.eventId} className="flex items-center justify-between gap-3 py-1.5">
                <span className="text-desktop-sm text-text-primary">
                  {VALUE_EVENTS[receipt.event]?.label ?? receipt.event}
                </span>
                <time
                  dateTime={receipt.occurredAt}
                  className="text-desktop-xs text-text-tertiary tabular-nums"
                >
                  {new Date(receipt.occurredAt).toLocaleString()}
                </time>
              </li>
            ))}
          </ul>
        </>
      )}
    </SettingsSection>
  );
}
