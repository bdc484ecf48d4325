'use client';

import { useEffect, type ReactNode } from 'react';
import { Button, Kbd, Modal, ModalFooter } from '@/design-system';
import type { WelcomeShortcut } from './norv-welcome';

export interface WelcomeModalProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  eyebrow: string;
  title: string;
  /** The description block: text, first-run steps, sample choice and note. */
  description: ReactNode;
  shortcuts: readonly WelcomeShortcut[];
  primaryLabel: string;
  onPrimary: () => void;
  secondaryLabel?: string;
  onSecondary?: () => void;
}

const EDITING_KEYS = new Set(['c', 'v', 'x', 'a', 'z', 'y']);

/** Keeps chords and shortcuts from acting behind the welcome, but lets editing keys through. */
function useModifierKeyShield(isActive: boolean): void {
  useEffect(() => {
    if (!isActive) return undefined;
    const onKeyDown = (event: KeyboardEvent) => {
      if (!(event.ctrlKey || event.metaKey) || EDITING_KEYS.has(event.key.toLowerCase())) return;
      event.stopImmediatePropagation();
      event.preventDefault();
    };
    window.addEventListener('keydown', onKeyDown, true);
    return () => window.removeEventListener('keydown', onKeyDown, true);
  }, [isActive]);
}

export function WelcomeModal({
  open,
  onOpenChange,
  eyebrow,
  title,
  description,
  shortcuts,
  primaryLabel,
  onPrimary,
  secondaryLabel = 'Skip for now',
  onSecondary,
}: WelcomeModalProps) {
  useModifierKeyShield(open);
  return (
    <Modal
      open={open}
      onOpenChange={onOpenChange}
      size="lg"
      srTitle={title}
      onOpenAutoFocus={(event) => {
        event.preventDefault();
        document.querySelector<HTMLElement>('[data-welcome-primary]')?.focus();
      }}
    >
      <p className="text-desktop-xs font-semibold tracking-wide text-accent-current uppercase">{eyebrow}</p>
      <h2 className="mt-1 text-desktop-xl font-semibold">{title}</h2>
      <div className="mt-3 flex flex-col gap-4 text-desktop-sm text-text-secondary">{description}</div>
      {shortcuts.length > 0 && (
        <section
          aria-label="Keyboard shortcuts"
          className="mt-4 rounded-surface border border-border-subtle p-3"
        >
          <h3 className="mb-2 text-desktop-xs font-semibold tracking-wide text-text-secondary uppercase">
            Keyboard shortcuts
          </h3>
          <ul className="flex flex-col gap-1 text-desktop-sm">
            {shortcuts.map((item) => (
              <li key={item.label} className="flex items-center justify-between">
                <span>{item.label}</span>
                <Kbd shortcut={item.shortcut} />
              </li>
            ))}
          </ul>
        </section>
      )}
      <ModalFooter>
        <Button variant="ghost" onClick={onSecondary ?? (() => onOpenChange(false))}>
          {secondaryLabel}
        </Button>
        <Button data-welcome-primary onClick={onPrimary}>
          {primaryLabel}
        </Button>
      </ModalFooter>
    </Modal>
  );
}
