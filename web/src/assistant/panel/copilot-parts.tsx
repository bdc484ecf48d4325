'use client';

import { forwardRef, useState } from 'react';
import Link from 'next/link';
import { AlertTriangle, Bell, FileText, MessageSquare, Paperclip, Route, Server, X } from 'lucide-react';
import { cn, displayText } from '@/design-system';
import type { ContextPane, ContextPin } from '../ai-context';
import {
  badgeTexts,
  noticeIsEngineOnlyOrPaused,
  noticeTitle,
  type PostureOption,
  type Residency,
} from './panel-model';

export interface CopilotProviderBadgeProps {
  providerId?: string;
  residency?: Residency;
  settingsHref: string;
  healthSummary?: string;
  /** Why the provider configuration could not be read, with a way to read it again. */
  failure?: { reason: string; onRetry: () => void };
}

export function CopilotProviderBadge({
  providerId,
  residency,
  settingsHref,
  healthSummary,
  failure,
}: CopilotProviderBadgeProps) {
  const [isOpen, setIsOpen] = useState(false);
  if (failure) {
    // Without the configuration the badge would keep saying it is still checking.
    return (
      <div
        role="alert"
        className="inline-flex flex-wrap items-center gap-1.5 text-desktop-xs text-status-error"
      >
        <span>Where inference runs could not be read. {displayText(failure.reason)}</span>
        <button
          type="button"
          onClick={failure.onRetry}
          className="rounded border border-border-subtle px-1.5 text-text-primary hover:bg-surface-hover focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none"
        >
          Retry
        </button>
      </div>
    );
  }
  const { name, detail } = badgeTexts(residency, providerId);
  const cardResidency =
    residency === 'cloud' ? 'Real patient data requires approved BAA authorization.' : detail;
  return (
    <div
      className="relative"
      onMouseEnter={() => setIsOpen(true)}
      onMouseLeave={() => setIsOpen(false)}
      onFocus={() => setIsOpen(true)}
      onBlur={(event) => {
        if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setIsOpen(false);
      }}
    >
      <button
        type="button"
        aria-label="Open AI Health options"
        aria-expanded={isOpen}
        onClick={() => setIsOpen((open) => !open)}
        data-testid="provider-badge"
        className="inline-flex items-center gap-1.5 rounded-full border border-border-subtle px-2 py-0.5 text-desktop-xs text-text-secondary hover:text-text-primary focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none"
      >
        <Server aria-hidden size={12} />
        <span className="font-medium text-text-primary">{name}</span>
        <span>{detail}</span>
      </button>
      {isOpen && (
        <div className="absolute top-full left-0 z-dropdown mt-1 w-72 rounded-surface border border-border-default bg-surface-elevated p-2 text-desktop-xs text-text-secondary shadow-console-lg">
          <p>{[name, cardResidency, ...(healthSummary ? [healthSummary] : [])].join(' · ')}</p>
          <Link href={settingsHref} className="text-accent-current hover:underline">
            Open AI Health →
          </Link>
        </div>
      )}
    </div>
  );
}

const PIN_ICONS: Readonly<Record<string, typeof Bell>> = {
  alert: Bell,
  message: MessageSquare,
  trace: Route,
  interface: Server,
  segment: FileText,
};

function paneValueText(value: unknown): string {
  if (Array.isArray(value)) return `[${value.length} items]`;
  if (typeof value === 'object' && value !== null) {
    const text = JSON.stringify(value);
    return text.length > 60 ? text.slice(0, 60) : text;
  }
  return String(value);
}

const isFilled = (value: unknown) =>
  value !== undefined && value !== null && value !== '' && !(Array.isArray(value) && value.length === 0);

export function CopilotContextPill({ interfaceId, pane }: { interfaceId?: string; pane?: ContextPane }) {
  const [isOpen, setIsOpen] = useState(false);
  const paneValues = Object.entries(pane?.data ?? {}).filter(([, value]) => isFilled(value));
  if (!interfaceId && paneValues.length === 0) return null;
  return (
    <div className="text-desktop-xs">
      <button
        type="button"
        aria-expanded={isOpen}
        onClick={() => setIsOpen((open) => !open)}
        className="rounded-full bg-surface-raised px-2 py-0.5 text-text-secondary hover:text-text-primary focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none"
      >
        {interfaceId ? `Interface ${interfaceId}` : 'Current monitoring context'}
      </button>
      {isOpen && (
        <dl className="mt-1 grid grid-cols-[auto_1fr] gap-x-2 rounded-data border border-border-subtle p-2">
          {interfaceId && (
            <>
              <dt className="text-text-tertiary">Interface</dt>
              <dd className="text-text-primary">{interfaceId}</dd>
            </>
          )}
          {paneValues.length > 0 && (
            <>
              <dt className="col-span-2 mt-1 font-medium text-text-secondary">Context shared with Brisa</dt>
              {paneValues.map(([key, value]) => (
                <div key={key} className="contents">
                  <dt className="text-text-tertiary">{key}</dt>
                  <dd className="break-all text-text-primary">{paneValueText(value)}</dd>
                </div>
              ))}
            </>
          )}
        </dl>
      )}
    </div>
  );
}

export function CopilotPinRow({ pins, onRemove }: { pins: ContextPin[]; onRemove: (id: string) => void }) {
  if (pins.length === 0) return null;
  return (
    <ul aria-label="Pinned items" className="flex flex-wrap gap-1">
      {pins.map((pin) => {
        const Icon = PIN_ICONS[pin.kind] ?? Paperclip;
        return (
          <li
            key={pin.id}
            className="inline-flex items-center gap-1 rounded-full bg-surface-raised px-2 py-0.5 text-desktop-xs"
          >
            <Icon aria-hidden size={11} />
            <span className="max-w-40 truncate">{displayText(pin.summary)}</span>
            <button
              type="button"
              aria-label={`Remove ${displayText(pin.summary)}`}
              onClick={() => onRemove(pin.id)}
              className="rounded text-text-tertiary hover:text-text-primary focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none"
            >
              <X aria-hidden size={10} />
            </button>
          </li>
        );
      })}
    </ul>
  );
}

/** Shown in place of the composer while the current mode cannot be used. */
export const CopilotUnavailableNotice = forwardRef<HTMLAnchorElement, { option: PostureOption }>(
  function CopilotUnavailableNotice({ option }, linkRef) {
    return (
      <div
        // A read that failed is an error to announce, not a standing state of the mode.
        role={option.onRetry ? 'alert' : 'status'}
        data-testid="unavailable-notice"
        className="flex flex-col gap-1 rounded-data border border-status-warning/40 bg-status-warning/10 p-3 text-desktop-sm"
      >
        <p className="flex items-center gap-1.5 font-semibold text-text-primary">
          <AlertTriangle aria-hidden size={14} className="text-status-warning" />
          {noticeTitle(option)}
        </p>
        {option.reason && <p className="text-text-secondary">{displayText(option.reason)}</p>}
        {noticeIsEngineOnlyOrPaused(option) && (
          <p className="text-text-secondary">
            Validation, generation, monitoring, and other deterministic engine work remain available in the
            product.
          </p>
        )}
        {option.remedyLabel && option.onRetry && (
          <button
            type="button"
            onClick={option.onRetry}
            className="self-start rounded border border-border-subtle px-1.5 text-text-primary hover:bg-surface-hover focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none"
          >
            {option.remedyLabel}
          </button>
        )}
        {option.remedyLabel && option.remedyHref && (
          <Link ref={linkRef} href={option.remedyHref} className={cn('text-accent-current hover:underline')}>
            {`${option.remedyLabel} →`}
          </Link>
        )}
      </div>
    );
  },
);
