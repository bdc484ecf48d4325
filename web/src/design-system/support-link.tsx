'use client';

import { useState, type MouseEvent } from 'react';
import { CopyableAddress, useExternalOpener } from './external-link';
import { cn } from './lib/cn';

export const SUPPORT_ADDRESS = 'support@corvane.health';

export function supportMailto(subject?: string): string {
  return subject
    ? `mailto:${SUPPORT_ADDRESS}?subject=${encodeURIComponent(subject)}`
    : `mailto:${SUPPORT_ADDRESS}`;
}

export interface SupportLinkProps {
  subject?: string;
  className?: string;
}

/**
 * "Report a problem": a new e-mail to the support address in the desktop's mail client.
 * When no mail client opens, the address is shown with a way to copy it.
 */
export function SupportLink({ subject, className }: SupportLinkProps) {
  const opener = useExternalOpener();
  const [hasFailed, setHasFailed] = useState(false);
  const href = supportMailto(subject);

  const handleClick = (event: MouseEvent<HTMLAnchorElement>) => {
    if (!opener) return;
    event.preventDefault();
    setHasFailed(false);
    void opener(href).then((result) => setHasFailed(!result.ok));
  };

  return (
    <span data-slot="support-link" className="flex flex-col items-center gap-2">
      <a
        href={href}
        onClick={handleClick}
        className={cn(
          'text-desktop-xs text-text-secondary underline-offset-2 hover:text-text-primary hover:underline',
          className,
        )}
      >
        Report a problem
      </a>
      {hasFailed && (
        <CopyableAddress
          message="No mail app opened. Write to us at this address:"
          address={SUPPORT_ADDRESS}
          copyLabel="Copy address"
        />
      )}
    </span>
  );
}
