import { createRoot } from 'react-dom/client';
import { bridgeAiRequests } from '@/assistant/ai-requests';
import { createAiStore } from '@/assistant/ai-store';

// The assistant store as the page builds it, with the active thread's last
// message on screen, for the chat-stream benchmark.
const THREADS_KEY = 'corvane-norv-ai-threads';
let threadWrites = 0;
const setItem = Storage.prototype.setItem;
Storage.prototype.setItem = function countThreadWrites(key: string, value: string) {
  if (key === THREADS_KEY) threadWrites += 1;
  setItem.call(this, key, value);
};

const useStore = createAiStore({
  product: 'Norv',
  requests: bridgeAiRequests,
  onCreateThread: () => undefined,
  namespace: 'corvane-norv-ai',
});

function LastMessage() {
  const content = useStore((state) => state.threads[state.activeThreadId]?.messages.at(-1)?.content ?? '');
  return (
    <p data-testid="last-message" data-length={content.length}>
      {content}
    </p>
  );
}

const host = document.createElement('div');
document.body.appendChild(host);
createRoot(host).render(<LastMessage />);

export async function runChat() {
  const longTasks: number[] = [];
  const startedAt = performance.now();
  // Only the tasks of the chat count, not the page's own start.
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) if (entry.startTime >= startedAt) longTasks.push(entry.duration);
  }).observe({ type: 'longtask', buffered: true });
  await useStore
    .getState()
    .submit('Summarise the fleet', { ambient: { product: 'norv', route: '/' }, pins: [] });
  const endedAt = performance.now();
  // Let React paint the final text and the observer report the tasks that just ended.
  await new Promise((resolve) => setTimeout(resolve, 200));
  const state = useStore.getState();
  return {
    elapsedMs: endedAt - startedAt,
    answerLength: state.threads[state.activeThreadId]?.messages.at(-1)?.content.length ?? 0,
    renderedLength: Number(
      document.querySelector('[data-testid="last-message"]')?.getAttribute('data-length'),
    ),
    lastError: state.lastError,
    threadWrites,
    longTasks,
  };
}
