// In the window, in-app navigation is the only way off a page, and the browser's own
// unload prompt never sees it. A page with unsaved work registers an interceptor here;
// the frame's navigation (activity bar, palette, title bar) asks it before pushing a route.

/** Takes over a navigation to `target` (and returns true), or lets it go (false). */
export type LeaveInterceptor = (target: string) => boolean;

let interceptor: LeaveInterceptor | null = null;

/** Registers the page's interceptor; the returned function removes it again. */
export function setLeaveInterceptor(next: LeaveInterceptor): () => void {
  interceptor = next;
  return () => {
    if (interceptor === next) interceptor = null;
  };
}

/** Whether a registered page took over the navigation to `target`. */
export function interceptLeave(target: string): boolean {
  return interceptor?.(target) ?? false;
}
