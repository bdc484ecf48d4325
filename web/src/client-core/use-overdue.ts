'use client';

import { useEffect, useState } from 'react';
import { readTimeLimitMs } from './read-time-limit';

/**
 * Whether something the operator is waiting for has gone the read time limit without an
 * answer, so the screen can say the Bridge has not answered yet and offer to cancel.
 * It turns false again as soon as the wait ends.
 */
export function useOverdue(isWaiting: boolean): boolean {
  const [isOverdue, setIsOverdue] = useState(false);
  useEffect(() => {
    if (!isWaiting) return;
    const timer = setTimeout(() => setIsOverdue(true), readTimeLimitMs());
    return () => {
      clearTimeout(timer);
      setIsOverdue(false);
    };
  }, [isWaiting]);
  return isWaiting && isOverdue;
}
