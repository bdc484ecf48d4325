'use client';

import { useEffect, useState } from 'react';
import { Check, Copy } from 'lucide-react';
import { Button, Modal, Tooltip } from '@/design-system';

export const COPIED_MS = 2_000;

export function CliDialog(props: { open: boolean; onOpenChange: (open: boolean) => void; command: string }) {
  const [isCopied, setIsCopied] = useState(false);

  useEffect(() => {
    if (!isCopied) return;
    const timer = window.setTimeout(() => setIsCopied(false), COPIED_MS);
    return () => window.clearTimeout(timer);
  }, [isCopied]);

  const handleCopy = async () => {
    try {
      await navigator.clipboard.writeText(props.command);
    } catch {
      // A refused clipboard still leaves the command on screen to select.
    }
    setIsCopied(true);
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
            leftIcon={isCopied ? <Check aria-hidden size={14} /> : <Copy aria-hidden size={14} />}
            onClick={() => void handleCopy()}
          />
        </Tooltip>
      </div>
    </Modal>
  );
}
