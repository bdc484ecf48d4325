'use client';

import { useEffect, type RefObject } from 'react';

// The library's dash flows 20 graph units a second along a 5-on, 5-off pattern. Three
// steps of 4 units a second keep its direction at 60 % of its speed: each step repaints the
// graph, which without a GPU costs the processor some 20 ms, and a step of more than half
// the pattern would read as motion backwards.
const STEP_MS = 333;
const STEP_UNITS = 4;
const PATTERN_UNITS = 10;
const FLOWING_PATHS = '.react-flow__edge.animated path';

/**
 * Moves the dashes of the flowing edges inside `ref` while `isMoving` holds, all with one
 * timer; a stopped graph keeps its dashes where they stand.
 */
export function useDashMotion(ref: RefObject<HTMLElement | null>, isMoving: boolean): void {
  useEffect(() => {
    const panel = ref.current;
    if (!panel || !isMoving) return;
    let offset = 0;
    const timer = window.setInterval(() => {
      offset = (offset - STEP_UNITS + PATTERN_UNITS) % PATTERN_UNITS;
      const value = String(offset);
      panel.querySelectorAll<SVGPathElement>(FLOWING_PATHS).forEach((path) => {
        path.style.strokeDashoffset = value;
      });
    }, STEP_MS);
    return () => window.clearInterval(timer);
  }, [ref, isMoving]);
}
