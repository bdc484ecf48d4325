'use client';

import { useEffect, useState } from 'react';

export interface CopyOutcome {
  message: string;
  isError: boolean;
}

/** How long the line saying a copy was taken stays up. */
export const COPIED_NOTICE_MS = 3000;

function refusalReason(error: unknown): string {
  if (typeof error === 'object' && error !== null && 'message' in error) {
    const message = String(error.message);
    if (message) return message;
  }
  return 'The clipboard refused the text.';
}

/**
 * Copies text to the clipboard and keeps a line saying whether it was taken. The line
 * for a copy goes after a few seconds; a refusal stays until the next copy.
 */
export function useCopyOutcome(copiedText: string, refusedText: string) {
  const [outcome, setOutcome] = useState<CopyOutcome | null>(null);

  useEffect(() => {
    if (!outcome || outcome.isError) return undefined;
    const timer = window.setTimeout(() => setOutcome(null), COPIED_NOTICE_MS);
    return () => window.clearTimeout(timer);
  }, [outcome]);

  const copy = async (text: string) => {
    try {
      if (!navigator.clipboard?.writeText) throw new Error('The clipboard is not available here.');
      await navigator.clipboard.writeText(text);
      setOutcome({ message: copiedText, isError: false });
    } catch (error) {
      setOutcome({ message: `${refusedText}: ${refusalReason(error)}`, isError: true });
    }
  };

  return { outcome, copy };
}

/** The line under a copy action: a status when taken, an alert when refused. */
export function CopyOutcomeLine({ outcome }: { outcome: CopyOutcome | null }) {
  if (!outcome) return null;
  return outcome.isError ? (
    <span role="alert" className="text-desktop-xs text-status-error">
      {outcome.message}
    </span>
  ) : (
    <span role="status" className="text-desktop-xs text-text-secondary">
      {outcome.message}
    </span>
  );
}
