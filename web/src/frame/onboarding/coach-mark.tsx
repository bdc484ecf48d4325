'use client';

import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { Button, cn, useLayerDismiss } from '@/design-system';
import { useLayerAccent } from '../shell/frame-hooks';
import { EXIT_MS } from './journeys';

export interface CoachMarkProps {
  /** CSS selector of the element to point at; looked up on every placement. */
  anchor: string;
  title: string;
  body: string;
  step: { index: number; total: number };
  nextLabel: string;
  dismissLabel?: string;
  onNext: () => void;
  onDismiss: () => void;
}

export const COACH_ANCHOR_ATTRIBUTE = 'data-coach-anchor';
const GAP = 8;
const MIN_ROOM_BELOW = 80;

export interface CoachPlacement {
  top: number;
  left: number;
  isAbove: boolean;
}

/** Below the anchor, or above it when less than 80 pixels remain under it. */
export function placeCoachMark(anchorBox: DOMRect, viewportHeight: number): CoachPlacement {
  const isAbove = viewportHeight - anchorBox.bottom < MIN_ROOM_BELOW;
  return { top: isAbove ? anchorBox.top - GAP : anchorBox.bottom + GAP, left: anchorBox.left, isAbove };
}

function samePlacement(a: CoachPlacement | null, b: CoachPlacement | null): boolean {
  if (a === null || b === null) return a === b;
  return a.top === b.top && a.left === b.left && a.isAbove === b.isAbove;
}

export function CoachMark({
  anchor,
  title,
  body,
  step,
  nextLabel,
  dismissLabel = 'Skip tour',
  onNext,
  onDismiss,
}: CoachMarkProps) {
  const [placement, setPlacement] = useState<CoachPlacement | null>(null);
  const [isLeaving, setIsLeaving] = useState(false);
  const [isGone, setIsGone] = useState(false);
  const hasActed = useRef(false);
  const exitTimer = useRef<number | undefined>(undefined);
  const accent = useLayerAccent();
  const handlers = useRef({ onNext, onDismiss });
  useEffect(() => {
    handlers.current = { onNext, onDismiss };
  });

  const act = (action: 'next' | 'dismiss') => {
    if (hasActed.current) return;
    hasActed.current = true;
    setIsLeaving(true);
    exitTimer.current = window.setTimeout(() => setIsGone(true), EXIT_MS);
    if (action === 'next') handlers.current.onNext();
    else handlers.current.onDismiss();
  };
  // Escape anywhere dismisses the tour, unless a layer opened over the mark takes it.
  useLayerDismiss(!isGone, () => act('dismiss'));
  // A mark taken away during its exit animation has nothing left to hide.
  useEffect(() => () => window.clearTimeout(exitTimer.current), []);

  useLayoutEffect(() => {
    if (isGone) return undefined;
    let highlighted: HTMLElement | null = null;
    const highlight = (element: HTMLElement | null) => {
      if (element === highlighted) return;
      if (highlighted) {
        highlighted.removeAttribute(COACH_ANCHOR_ATTRIBUTE);
        highlighted.style.outline = '';
        highlighted.style.outlineOffset = '';
      }
      highlighted = element;
      if (element) {
        element.setAttribute(COACH_ANCHOR_ATTRIBUTE, 'true');
        element.style.outline = '2px solid rgb(var(--accent-current))';
        element.style.outlineOffset = '2px';
      }
    };
    // The anchor is looked up afresh each time: a page that is still loading adds it later,
    // and a re-render can replace it.
    const place = () => {
      const current = document.querySelector<HTMLElement>(anchor);
      highlight(current);
      const next = current ? placeCoachMark(current.getBoundingClientRect(), window.innerHeight) : null;
      setPlacement((previous) => (samePlacement(previous, next) ? previous : next));
    };
    place();
    // Changes to the page (the anchor appearing, moving or going) are followed once a frame.
    let frame = 0;
    const observer = new MutationObserver(() => {
      if (frame !== 0) return;
      frame = window.requestAnimationFrame(() => {
        frame = 0;
        place();
      });
    });
    observer.observe(document.body, { childList: true, subtree: true });
    document.addEventListener('scroll', place, true);
    window.addEventListener('resize', place);
    return () => {
      observer.disconnect();
      window.cancelAnimationFrame(frame);
      document.removeEventListener('scroll', place, true);
      window.removeEventListener('resize', place);
      highlight(null);
    };
  }, [anchor, isGone]);

  if (isGone) return null;
  return createPortal(
    <div
      role="dialog"
      aria-label={title}
      data-testid="coach-mark"
      data-product-accent={accent ?? undefined}
      style={{
        top: placement?.top ?? 0,
        left: placement?.left ?? 0,
        transform: placement?.isAbove ? 'translateY(-100%)' : undefined,
        visibility: placement ? 'visible' : 'hidden',
      }}
      className={cn(
        'fixed z-toast w-[280px] rounded-surface border border-border-default bg-surface-overlay p-4 text-text-primary shadow-console-lg transition-opacity duration-fast',
        isLeaving ? 'opacity-0' : 'opacity-100',
      )}
    >
      <h3 className="text-desktop-base font-semibold">{title}</h3>
      <p className="mt-1 text-desktop-sm text-text-secondary">{body}</p>
      <div className="mt-3 flex items-center gap-2">
        <Button size="sm" variant="ghost" onClick={() => act('dismiss')}>
          {dismissLabel}
        </Button>
        <span className="flex-1 text-center text-desktop-xs text-text-secondary">
          {step.index}/{step.total}
        </span>
        <Button size="sm" onClick={() => act('next')}>
          {nextLabel}
        </Button>
      </div>
    </div>,
    document.body,
  );
}
