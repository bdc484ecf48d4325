'use client';

import { useEffect, useRef, useState } from 'react';

/**
 * One surface over the page while it is open: a dialog, a drawer, a popover, a menu, the
 * command palette, the tour's coach mark.
 */
export interface Layer {
  /**
   * Whether this layer was the top one as the event began. A press closes what it is meant
   * for alone: a layer below the top, or one the same press closed, never acts on it.
   */
  isTopFor(event: Event): boolean;
}

// The open layers in the order they opened; the last is on top.
const openLayers: Layer[] = [];
// The top layer as each event began, taken at the first question about the event, before
// any handler of it had the chance to close a layer.
const topAtEvent = new WeakMap<Event, Layer | null>();
let isWatching = false;

// The outside-press events of the dialog kit wrap the press they stand for.
function pressOf(event: Event): Event {
  const original: unknown =
    event instanceof CustomEvent
      ? (event.detail as { originalEvent?: unknown } | null)?.originalEvent
      : undefined;
  return original instanceof Event ? original : event;
}

function topFor(wrapped: Event): Layer | null {
  const event = pressOf(wrapped);
  let top = topAtEvent.get(event);
  if (top === undefined) {
    top = openLayers.at(-1) ?? null;
    topAtEvent.set(event, top);
  }
  return top;
}

// A key or mouse press is looked at before the window's other listeners and the document's
// see it, whichever of them asks first.
function watchPresses(): void {
  if (isWatching) return;
  isWatching = true;
  const note = (event: Event) => void topFor(event);
  for (const type of ['keydown', 'pointerdown', 'mousedown']) window.addEventListener(type, note, true);
}

/** Whether any layer was open as the event began: a key meant for the page is then not the page's. */
export function isLayerOpenFor(event: Event): boolean {
  return topFor(event) !== null;
}

/** Counts the surface as a layer over the page while `isOpen` holds. */
export function useLayer(isOpen: boolean): Layer {
  const [layer] = useState(() => {
    const created: Layer = { isTopFor: (event) => topFor(event) === created };
    return created;
  });
  useEffect(() => {
    if (!isOpen) return undefined;
    watchPresses();
    openLayers.push(layer);
    return () => {
      const index = openLayers.indexOf(layer);
      if (index >= 0) openLayers.splice(index, 1);
    };
  }, [isOpen, layer]);
  return layer;
}

/**
 * A layer that closes itself on Escape from anywhere in the window (and, with `onPressOutside`,
 * on a mouse press outside it): it does so only while it is the top layer, and takes the press,
 * so nothing else acts on it.
 */
export function useLayerDismiss(
  isOpen: boolean,
  onEscape: () => void,
  onPressOutside?: { inside: (target: Node) => boolean; dismiss: () => void },
): Layer {
  const layer = useLayer(isOpen);
  const handlers = useRef({ onEscape, onPressOutside });
  useEffect(() => {
    handlers.current = { onEscape, onPressOutside };
  });
  const hasOutside = onPressOutside !== undefined;
  useEffect(() => {
    if (!isOpen) return undefined;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || !layer.isTopFor(event)) return;
      event.preventDefault();
      handlers.current.onEscape();
    };
    const onMouseDown = (event: MouseEvent) => {
      const outside = handlers.current.onPressOutside;
      if (!outside || outside.inside(event.target as Node) || !layer.isTopFor(event)) return;
      outside.dismiss();
    };
    window.addEventListener('keydown', onKeyDown);
    if (hasOutside) document.addEventListener('mousedown', onMouseDown);
    return () => {
      window.removeEventListener('keydown', onKeyDown);
      document.removeEventListener('mousedown', onMouseDown);
    };
  }, [isOpen, layer, hasOutside]);
  return layer;
}
