'use client';

import { Check, Copy } from 'lucide-react';
import { createContext, useContext, useEffect, useState, type ReactNode } from 'react';
import { cn } from './lib/cn';

/** What became of an attempt to open an address outside the page. */
export type ExternalOpenResult = { ok: true } | { ok: false; isRefused: boolean };

/** Opens an address in the desktop's own application for it (browser, mail client). */
export type ExternalOpener = (url: string) => Promise<ExternalOpenResult>;

const ExternalOpenerContext = createContext<ExternalOpener | null>(null);

/**
 * Supplies the way out of the page. Inside the desktop shell a link to another scheme or site
 * does nothing by itself, so links that leave the page ask this opener instead.
 */
export function ExternalOpenerProvider({
  opener,
  children,
}: {
  opener: ExternalOpener;
  children: ReactNode;
}) {
  return <ExternalOpenerContext.Provider value={opener}>{children}</ExternalOpenerContext.Provider>;
}

/** The opener of the nearest provider; null outside one, where links open as the browser opens them. */
export function useExternalOpener(): ExternalOpener | null {
  return useContext(ExternalOpenerContext);
}

export const COPIED_NOTICE_MS = 2_000;

export interface CopyableAddressProps {
  /** Why the address is shown instead of opened. */
  message: string;
  /** The address to read or copy: an e-mail address or a link. */
  address: string;
  copyLabel: string;
  className?: string;
}

/** An address the page could not open, shown in full with a button that copies it. */
export function CopyableAddress({ message, address, copyLabel, className }: CopyableAddressProps) {
  const [isCopied, setIsCopied] = useState(false);
  useEffect(() => {
    if (!isCopied) return undefined;
    const timer = window.setTimeout(() => setIsCopied(false), COPIED_NOTICE_MS);
    return () => window.clearTimeout(timer);
  }, [isCopied]);

  const copy = async () => {
    try {
      await navigator.clipboard.writeText(address);
      setIsCopied(true);
    } catch {
      // A refused clipboard still leaves the address on screen to select by hand.
    }
  };

  return (
    <div
      role="status"
      data-slot="copyable-address"
      className={cn('flex flex-col items-center gap-1 text-desktop-xs text-text-secondary', className)}
    >
      <p>{message}</p>
      <div className="flex items-center gap-2">
        <code className="rounded-data bg-surface-overlay px-2 py-1 font-mono break-all text-text-primary select-all">
          {address}
        </code>
        <button
          type="button"
          onClick={() => void copy()}
          className="inline-flex items-center gap-1 rounded-data px-1.5 py-1 text-accent-current hover:underline focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none"
        >
          {isCopied ? <Check aria-hidden size={12} /> : <Copy aria-hidden size={12} />}
          {isCopied ? 'Copied' : copyLabel}
        </button>
      </div>
    </div>
  );
}
