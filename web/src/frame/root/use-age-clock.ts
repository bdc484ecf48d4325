'use client';

import { useEffect, useState } from 'react';
import { repeatWhileVisible } from '../shell/repeat-while-visible';

// Ages read in whole minutes, so a quarter-minute step keeps every label at most that
// late without redrawing the list more often than its labels can change.
export const AGE_CLOCK_STEP_MS = 15000;

/**
 * The time that ages are measured against. It advances every step while the page can be
 * seen, stands still while it cannot (nobody reads the labels then), and catches up at
 * once when the page shows again.
 */
export function useAgeClock(stepMs: number = AGE_CLOCK_STEP_MS): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => repeatWhileVisible(() => setNow(Date.now()), stepMs), [stepMs]);
  return now;
}
