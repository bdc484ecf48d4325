'use client';

import { useState } from 'react';
import { downloadJsonArtifact } from '@/assistant';
import { Button } from '@/design-system';

// A fixed JSON artifact the real-window checks save and read back: non-ASCII text and
// nesting, as a history export holds them.
export const KIT_JSON_FILE_NAME = 'norv-design-kit.json';
export const KIT_JSON_VALUE = { exportVersion: 1, product: 'Norv', threads: [{ title: 'Nørd – Süd ADT' }] };

/** Saves the fixed artifact through the assistant's JSON download and shows the outcome. */
export function KitJsonExport() {
  const [status, setStatus] = useState('');
  return (
    <>
      <Button
        variant="secondary"
        onClick={() => {
          setStatus('Saving');
          void downloadJsonArtifact(KIT_JSON_FILE_NAME, KIT_JSON_VALUE).then((outcome) =>
            setStatus(
              outcome.status === 'saved'
                ? `Saved ${outcome.fileName}`
                : outcome.status === 'failed'
                  ? `Failed: ${outcome.message}`
                  : 'Handed to the browser',
            ),
          );
        }}
      >
        Export JSON
      </Button>
      <span data-testid="kit-json-export-status" aria-live="polite">
        {status}
      </span>
    </>
  );
}
