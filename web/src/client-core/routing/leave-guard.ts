// In the window, in-app navigation is the only way off a page, and the browser's own
// unload prompt never sees it. A page with unsaved work registers an interceptor here;
// the frame's navigation (activity bar, palette, title bar), the user's sign-out and every
// step back in history that the page itself takes ask it first.

/**
 * Where a navigation goes: a route of the application (with `go`, the caller's own way of
 * getting there), one step back in the window's history, or out of the session (`go` signs out).
 */
export type LeaveTarget =
  { kind: 'route'; route: string; go?: () => void } | { kind: 'back' } | { kind: 'sign-out'; go: () => void };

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

/** Signs out through `signOut`, unless a registered page takes the sign-out over to ask first. */
export function signOutUnlessHeld(signOut: () => void): void {
  if (interceptor?.({ kind: 'sign-out', go: signOut })) return;
  signOut();
}

/**
 * Whether a page holds unsaved work that it asks about before the user takes it away. A session
 * that ends without the user's doing cannot ask, so such a page is left as it is.
 */
export function holdsUnsavedWork(): boolean {
  return interceptor !== null;
}
