'use client';

import { useState } from 'react';
import { saveCsv, type DownloadOutcome } from '@/client-core';
import { ExportButton } from '@/design-system';

// A fixed export to try the button with: non-ASCII text, a quoted comma and both kinds of
// line end.
export const KIT_EXPORT_FILE_NAME = 'norv-design-kit.csv';
export const KIT_EXPORT_CSV = 'feed,facility,errors\r\n"Feed 01, ADT",Nørd – Süd,3\n';

function describeOutcome(outcome: DownloadOutcome): string {
  if (outcome.status === 'saved') return `Saved ${outcome.fileName}`;
  if (outcome.status === 'failed') return `Failed: ${outcome.message}`;
  return 'Handed to the browser';
}

/** The kit's export button, wired to a real download that reports its outcome. */
export function KitExport() {
  const [status, setStatus] = useState('');
  return (
    <>
      <ExportButton
        onExportCsv={async () => {
          setStatus('Saving');
          setStatus(describeOutcome(await saveCsv(KIT_EXPORT_CSV, KIT_EXPORT_FILE_NAME)));
        }}
      />
      <span data-testid="kit-export-status" aria-live="polite">
        {status}
      </span>
    </>
  );
}
