/**
 * jsdom lays nothing out; components that follow their size (the topology graph, the card
 * grid, windowed lists) only need the observer to exist. Stub it with
 * `vi.stubGlobal('ResizeObserver', NoResizeObserver)`.
 */
export class NoResizeObserver {
  observe() {}
  unobserve() {}
  disconnect() {}
}
