'use client';

import { useCallback, useEffect, useRef, useState } from 'react';

/** A value that clears itself a fixed time after it was last set. */
export function useTimedValue<T>(lifetimeMs: number): { value: T | null; show: (value: T) => void } {
  const [value, setValue] = useState<T | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(
    () => () => {
      if (timer.current !== null) clearTimeout(timer.current);
    },
    [],
  );
  const show = useCallback(
    (next: T) => {
      if (timer.current !== null) clearTimeout(timer.current);
      setValue(next);
      timer.current = setTimeout(() => {
        timer.current = null;
        setValue(null);
      }, lifetimeMs);
    },
    [lifetimeMs],
  );
  return { value, show };
}

/** One self-clearing value per key, each with its own timer. */
export function useTimedValues<K extends string, T>(
  lifetimeMs: number,
): { values: Partial<Record<K, T>>; show: (key: K, value: T) => void } {
  const [values, setValues] = useState<Partial<Record<K, T>>>({});
  const timers = useRef(new Map<K, ReturnType<typeof setTimeout>>());
  useEffect(() => {
    const pending = timers.current;
    return () => pending.forEach((timer) => clearTimeout(timer));
  }, []);
  const show = useCallback(
    (key: K, value: T) => {
      const previous = timers.current.get(key);
      if (previous !== undefined) clearTimeout(previous);
      setValues((current) => ({ ...current, [key]: value }));
      timers.current.set(
        key,
        setTimeout(() => {
          timers.current.delete(key);
          setValues((current) => {
            const next = { ...current };
            delete next[key];
            return next;
          });
        }, lifetimeMs),
      );
    },
    [lifetimeMs],
  );
  return { values, show };
}
