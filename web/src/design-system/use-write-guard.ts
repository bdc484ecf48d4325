'use client';

import { useCallback, useRef, useState } from 'react';

/** The key of a screen's writes when it has one kind of each. */
export const ONE_WRITE = 'write';

export interface WriteGuard<As extends string = string> {
  /**
   * Runs `write` unless a write under the same key is running, and answers what it
   * answered; a press while one runs starts nothing and answers undefined. The write
   * should include what the screen does with its answer (reading the list again, saving
   * the file), so the control takes no press before the screen shows the outcome.
   */
  run<T>(write: () => Promise<T>, key?: string, as?: As): Promise<T | undefined>;
  /** Whether a write under `key` is running, for the control's busy look. */
  isBusy(key?: string): boolean;
  /**
   * Which write runs under `key`, as its `run` named it, or null: for controls that
   * exclude each other (one key) while only the pressed one shows the spinner.
   */
  busyAs(key?: string): As | null;
  /** Whether any write of the screen is running. */
  isAnyBusy: boolean;
}

/**
 * The one guard every control that writes goes through: to the Bridge, to another
 * service, to a file or to the stored settings. A double click is two presses that can
 * both land before React draws the control disabled, so the running writes are held
 * outside React's state and checked on the press itself; the state only draws them.
 * Writes under different keys (two rows of a list) run side by side.
 */
export function useWriteGuard<As extends string = string>(): WriteGuard<As> {
  const running = useRef(new Map<string, As | null>());
  const [busy, setBusy] = useState<ReadonlyMap<string, As | null>>(() => new Map());

  const run = useCallback(async <T>(write: () => Promise<T>, key: string = ONE_WRITE, as?: As) => {
    if (running.current.has(key)) return undefined;
    running.current.set(key, as ?? null);
    setBusy(new Map(running.current));
    try {
      return await write();
    } finally {
      running.current.delete(key);
      setBusy(new Map(running.current));
    }
  }, []);

  const isBusy = useCallback((key: string = ONE_WRITE) => busy.has(key), [busy]);
  const busyAs = useCallback((key: string = ONE_WRITE) => busy.get(key) ?? null, [busy]);

  return { run, isBusy, busyAs, isAnyBusy: busy.size > 0 };
}
