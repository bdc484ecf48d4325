/**
 * Calls `task` every `intervalMs` while the document can be seen. While the window is
 * hidden or minimised the timer stops, so work that only feeds the screen costs nothing;
 * when the document shows again the task runs at once and the cycle starts afresh.
 * Returns the function that stops it for good.
 */
export function repeatWhileVisible(task: () => void, intervalMs: number): () => void {
  let timer: ReturnType<typeof setInterval> | null = null;
  const follow = (isReturning: boolean) => {
    if (timer !== null) clearInterval(timer);
    timer = null;
    if (document.visibilityState === 'hidden') return;
    if (isReturning) task();
    timer = setInterval(task, intervalMs);
  };
  const onVisibilityChange = () => follow(true);
  follow(false);
  document.addEventListener('visibilitychange', onVisibilityChange);
  return () => {
    document.removeEventListener('visibilitychange', onVisibilityChange);
    if (timer !== null) clearInterval(timer);
  };
}
