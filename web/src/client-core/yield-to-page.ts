/**
 * A turn for the page: resolves once pending input, timers and painting have had their
 * chance. A message posted to oneself runs after them without the minimum delay nested
 * timers get.
 */
export function yieldToPage(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

/** How long work on the page's thread may run before it gives the page a turn. */
export const PAGE_SLICE_MS = 8;
