'use client';

import { useEffect, useRef } from 'react';
import type { StoreApi } from 'zustand';
import { isLayerOpenFor, tableRowId } from '@/design-system';
import type { QueueFocusState } from './queue-focus-store';
import { focusSearch } from './workbench-toolbar';

const EDITABLE = 'input, textarea, select, [contenteditable="true"], [role="textbox"]';

export function rowElement(id: string): HTMLElement | null {
  return document.querySelector<HTMLElement>(`[data-cv-row-id="${CSS.escape(tableRowId(id))}"]`);
}

export interface QueueKeyboardInput {
  ids: readonly string[];
  /** The focused and expanded case, read when a key arrives. */
  focus: Pick<StoreApi<QueueFocusState>, 'getState'>;
}

/**
 * Ctrl+F (or Cmd+F) takes the search box instead of the web view's find;
 * Shift+Arrow moves the focused case from outside the table, the peek with it.
 */
export function useQueueKeyboard(input: QueueKeyboardInput): void {
  const latest = useRef(input);
  useEffect(() => {
    latest.current = input;
  });

  useEffect(() => {
    const handleKeyDown = (event: KeyboardEvent) => {
      // A layer open over the page (a dialog, the palette, a popover) keeps its keys.
      if (event.defaultPrevented || isLayerOpenFor(event)) return;
      const isFind =
        event.key.toLowerCase() === 'f' &&
        (event.ctrlKey || event.metaKey) &&
        !event.altKey &&
        !event.shiftKey;
      if (isFind) {
        event.preventDefault();
        focusSearch(true);
        return;
      }
      const isStep =
        (event.key === 'ArrowDown' || event.key === 'ArrowUp') &&
        event.shiftKey &&
        !event.ctrlKey &&
        !event.metaKey &&
        !event.altKey;
      if (!isStep) return;
      const target = event.target instanceof Element ? event.target : null;
      if (target?.closest('[data-cv-row-id]') || target?.closest(EDITABLE)) return;
      const { ids, focus } = latest.current;
      const { focusedId, expandedId, setFocusedId: onFocus, setExpandedId: onExpand } = focus.getState();
      if (ids.length === 0) return;
      event.preventDefault();
      const index = focusedId === null ? -1 : ids.indexOf(focusedId);
      let next: string | undefined;
      if (index < 0) next = event.key === 'ArrowDown' ? ids[0] : ids[ids.length - 1];
      else next = ids[Math.min(ids.length - 1, Math.max(0, index + (event.key === 'ArrowDown' ? 1 : -1)))];
      if (next === undefined || next === focusedId) return;
      onFocus(next);
      if (expandedId !== null && expandedId === focusedId) onExpand(next);
      window.requestAnimationFrame(() => rowElement(next)?.scrollIntoView({ block: 'nearest' }));
    };
    window.addEventListener('keydown', handleKeyDown);
    return () => window.removeEventListener('keydown', handleKeyDown);
  }, []);
}

/** The element that scrolls the page: the frame's content area, else the document. */
export function pageScroller(): Element | null {
  return document.getElementById('main-content') ?? document.scrollingElement;
}
