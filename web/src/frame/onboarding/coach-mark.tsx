'use client';

import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { Button, cn } from '@/design-system';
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
  const actRef = useRef(act);
  useEffect(() => {
    actRef.current = act;
  });
  // A mark taken away during its exit animation has nothing left to hide.
  useEffect(() => () => window.clearTimeout(exitTimer.current), []);

  useLayoutEffect(() => {
    if (isGone) return undefined;
    const target = document.querySelector<HTMLElement>(anchor);
    const place = () => {
      const current = document.querySelector<HTMLElement>(anchor);
      setPlacement(current ? placeCoachMark(current.getBoundingClientRect(), window.innerHeight) : null);
    };
    place();
    if (target) {
      target.setAttribute(COACH_ANCHOR_ATTRIBUTE, 'true');
      target.style.outline = '2px solid rgb(var(--accent-current))';
      target.style.outlineOffset = '2px';
    }
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === 'Escape') actRef.current('dismiss');
    };
    document.addEventListener('scroll', place, true);
    window.addEventListener('resize', place);
    window.addEventListener('keydown', onKeyDown);
    return () => {
      document.removeEventListener('scroll', place, true);
      window.removeEventListener('resize', place);
      window.removeEventListener('keydown', onKeyDown);
      if (target) {
        target.removeAttribute(COACH_ANCHOR_ATTRIBUTE);
        target.style.outline = '';
        target.style.outlineOffset = '';
      }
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
