'use client';

import { useRouter } from 'next/navigation';
import { useCallback, useEffect, useRef, useState } from 'react';
import { setLeaveInterceptor, type LeaveTarget } from '@/client-core';

function pathOf(target: string): string | null {
  try {
    const url = new URL(target, window.location.href);
    return url.origin === window.location.origin ? url.pathname.replace(/\/$/, '') || '/' : null;
  } catch {
    return null;
  }
}

// A plain left click on a link into another page of the application, which the router
// would follow; new-window clicks, downloads and other origins are left alone.
function internalLinkTarget(event: MouseEvent): string | null {
  if (event.defaultPrevented || event.button !== 0) return null;
  if (event.metaKey || event.ctrlKey || event.shiftKey || event.altKey) return null;
  const anchor = event.target instanceof Element ? event.target.closest('a[href]') : null;
  if (!(anchor instanceof HTMLAnchorElement) || anchor.hasAttribute('download')) return null;
  if (anchor.target && anchor.target !== '_self') return null;
  return pathOf(anchor.href) === null ? null : anchor.href;
}

/**
 * Asks before in-app navigation leaves the page while `isGuarding`: links, the frame's own
 * navigation through `interceptLeave`, a step back in history through `goBackUnlessHeld`
 * (the page keeps its tabs out of history, so a step back leaves it) and the user's sign-out
 * through `signOutUnlessHeld`. A move within the same page (another tab of the settings) is
 * not leaving. A sign-out agreed to keeps the page open, so `discard` drops the unsaved work
 * first. Returns the target waiting for an answer and the two answers.
 */
export function useLeaveGuard(isGuarding: boolean, discard: () => void) {
  const router = useRouter();
  const [pendingTarget, setPendingTarget] = useState<LeaveTarget | null>(null);
  const releaseInterceptor = useRef<() => void>(() => undefined);

  useEffect(() => {
    if (!isGuarding) return;
    const isLeaving = (target: string) => {
      const path = pathOf(target);
      return path !== null && path !== (window.location.pathname.replace(/\/$/, '') || '/');
    };
    const handleClick = (event: MouseEvent) => {
      const target = internalLinkTarget(event);
      if (target === null || !isLeaving(target)) return;
      // Before the router's own handler sees the click, which would already navigate.
      event.preventDefault();
      event.stopPropagation();
      setPendingTarget({ kind: 'route', route: target });
    };
    window.addEventListener('click', handleClick, true);
    const removeInterceptor = setLeaveInterceptor((target) => {
      if (target.kind === 'route' && !isLeaving(target.route)) return false;
      setPendingTarget(target);
      return true;
    });
    releaseInterceptor.current = removeInterceptor;
    return () => {
      window.removeEventListener('click', handleClick, true);
      removeInterceptor();
    };
  }, [isGuarding]);

  const stay = useCallback(() => setPendingTarget(null), []);

  const leave = useCallback(() => {
    if (pendingTarget === null) return;
    setPendingTarget(null);
    if (pendingTarget.kind === 'back') {
      window.history.back();
      return;
    }
    if (pendingTarget.kind === 'sign-out') {
      discard();
      // The session's end must find nothing held, even before the page draws the dropped edits.
      releaseInterceptor.current();
      pendingTarget.go();
      return;
    }
    if (pendingTarget.go) {
      pendingTarget.go();
      return;
    }
    const url = new URL(pendingTarget.route, window.location.href);
    router.push(url.pathname + url.search + url.hash);
  }, [pendingTarget, router, discard]);

  return { pendingTarget, stay, leave };
}
