'use client';

import { useEffect, useState } from 'react';
import { Check, Copy } from 'lucide-react';
import { Button, Modal, Tooltip } from '@/design-system';

export const COPIED_MS = 2_000;

export function CliDialog(props: { open: boolean; onOpenChange: (open: boolean) => void; command: string }) {
  // The check mark is shown only for a copy the clipboard took; a refusal says so instead.
  const [copyState, setCopyState] = useState<'idle' | 'copied' | 'refused'>('idle');

  useEffect(() => {
    if (copyState !== 'copied') return;
    const timer = window.setTimeout(() => setCopyState('idle'), COPIED_MS);
    return () => window.clearTimeout(timer);
  }, [copyState]);

  const handleCopy = async () => {
    try {
      if (!navigator.clipboard) throw new Error('No clipboard');
      await navigator.clipboard.writeText(props.command);
      setCopyState('copied');
    } catch {
      setCopyState('refused');
    }
  };

  return (
    <Modal open={props.open} onOpenChange={props.onOpenChange} title="CLI Equivalent" size="lg">
      <p className="text-desktop-sm text-text-secondary">
        Run this command in your terminal to get the same results:
      </p>
      <div className="mt-3 flex items-start gap-2">
        <code className="flex-1 rounded-data bg-surface-overlay px-3 py-2 font-mono text-desktop-sm break-all">
          {props.command}
        </code>
        <Tooltip content="Copy to clipboard">
          <Button
            variant="secondary"
            size="sm"
            className="h-9 px-2"
            aria-label="Copy to clipboard"
            leftIcon={
              copyState === 'copied' ? <Check aria-hidden size={14} /> : <Copy aria-hidden size={14} />
            }
            onClick={() => void handleCopy()}
          />
        </Tooltip>
      </div>
      {copyState === 'refused' && (
        <p role="alert" className="mt-2 text-desktop-sm text-status-error">
          The clipboard refused the copy. Select the command and copy it by hand.
        </p>
      )}
    </Modal>
  );
}
