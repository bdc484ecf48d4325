'use client';

import { X } from 'lucide-react';
import { useState } from 'react';
import { kvStore } from '@/client-core';
import { cn } from '@/design-system';
import { useIsClient } from './frame-hooks';

export type AnnouncementVariant = 'info' | 'success' | 'warning' | 'error';

export interface AnnouncementBarProps {
  variant?: AnnouncementVariant;
  message: string;
  ctaLabel?: string;
  ctaHref?: string;
  onCta?: () => void;
  dismissKey?: string;
}

const VARIANTS: Record<AnnouncementVariant, string> = {
  info: 'bg-status-info/15 text-text-primary border-status-info/40',
  success: 'bg-status-success/15 text-text-primary border-status-success/40',
  warning: 'bg-status-warning/15 text-text-primary border-status-warning/40',
  error: 'bg-status-error/15 text-text-primary border-status-error/40',
};

const dismissStorageKey = (key: string) => `corvane:announcement:${key}`;

export function AnnouncementBar({
  variant = 'info',
  message,
  ctaLabel,
  ctaHref,
  onCta,
  dismissKey,
}: AnnouncementBarProps) {
  const isClient = useIsClient();
  const [isDismissedNow, setIsDismissed] = useState(false);
  const isDismissed =
    isDismissedNow ||
    (isClient && dismissKey !== undefined && kvStore.getString(dismissStorageKey(dismissKey)) === '1');
  if (isDismissed) return null;
  const ctaClass = 'font-medium underline underline-offset-2';
  return (
    <div
      role="status"
      className={cn('flex w-full items-center gap-3 border-b px-4 py-2 text-desktop-sm', VARIANTS[variant])}
    >
      <span className="flex-1">{message}</span>
      {ctaLabel &&
        (ctaHref ? (
          <a href={ctaHref} className={ctaClass}>
            {ctaLabel}
          </a>
        ) : (
          <button type="button" onClick={onCta} className={ctaClass}>
            {ctaLabel}
          </button>
        ))}
      {dismissKey !== undefined && (
        <button
          type="button"
          aria-label="Dismiss announcement"
          onClick={() => {
            kvStore.set(dismissStorageKey(dismissKey), '1');
            setIsDismissed(true);
          }}
          className="flex size-6 items-center justify-center rounded-data hover:bg-surface-elevated"
        >
          <X aria-hidden size={14} />
        </button>
      )}
    </div>
  );
}
