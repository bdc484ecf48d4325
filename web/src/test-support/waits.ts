/**
 * Options for `vi.waitFor`, whose own limit of one second is too short beside the
 * real-window tests with every core busy; a condition that never holds still fails.
 */
export const SETTLE_WAIT = { timeout: 10_000 } as const;
