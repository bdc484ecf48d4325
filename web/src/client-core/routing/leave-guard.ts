// In the window, in-app navigation is the only way off a page, and the browser's own
// unload prompt never sees it. A page with unsaved work registers an interceptor here;
// the frame's navigation (activity bar, palette, title bar) and every step back in
// history that the page itself takes ask it first.

/**
 * Where a navigation goes: a route of the application (with `go`, the caller's own way of
 * getting there), or one step back in the window's history.
 */
export type LeaveTarget = { kind: 'route'; route: string; go?: () => void } | { kind: 'back' };

/** Takes over a navigation to `target` (and returns true), or lets it go (false). */
export type LeaveInterceptor = (target: LeaveTarget) => boolean;

let interceptor: LeaveInterceptor | null = null;

/** Registers the page's interceptor; the returned function removes it again. */
export function setLeaveInterceptor(next: LeaveInterceptor): () => void {
  interceptor = next;
  return () => {
    if (interceptor === next) interceptor = null;
  };
}

/**
 * Whether a registered page took over the navigation to the route `target`; `go`, when given,
 * is how the page then leaves instead of pushing the route itself.
 */
export function interceptLeave(target: string, go?: () => void): boolean {
  return interceptor?.({ kind: 'route', route: target, go }) ?? false;
}

/** Goes one step back in the window's history, unless a registered page takes the step over to ask first. */
export function goBackUnlessHeld(): void {
  if (interceptor?.({ kind: 'back' })) return;
  window.history.back();
}
