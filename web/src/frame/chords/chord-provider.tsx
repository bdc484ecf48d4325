'use client';

import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from 'react';
import { chordIdentity, duplicateChordWarning, pickChord, type ChordRecord } from './chord';
import { KeyboardCheatsheet } from './keyboard-cheatsheet';

export interface ChordRegistry {
  register: (record: ChordRecord) => () => void;
  chords: readonly ChordRecord[];
}

const NO_REGISTRY: ChordRegistry = { register: () => () => undefined, chords: [] };

export const ChordContext = createContext<ChordRegistry>(NO_REGISTRY);

export function useChordRegistry(): ChordRegistry {
  return useContext(ChordContext);
}

/** Holds every bound chord, dispatches key presses to them and shows the cheatsheet. */
export function ChordProvider({ children }: { children: ReactNode }) {
  const [chords, setChords] = useState<readonly ChordRecord[]>([]);
  const chordsRef = useRef<readonly ChordRecord[]>([]);

  const register = useCallback((record: ChordRecord) => {
    const identity = chordIdentity(record.scope, record.chord);
    const earlier = chordsRef.current.find((other) => chordIdentity(other.scope, other.chord) === identity);
    if (earlier) console.warn(duplicateChordWarning(earlier, record));
    chordsRef.current = [...chordsRef.current, record];
    setChords(chordsRef.current);
    return () => {
      chordsRef.current = chordsRef.current.filter((other) => other !== record);
      setChords(chordsRef.current);
    };
  }, []);

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const winner = pickChord(chordsRef.current, event);
      if (!winner) return;
      event.preventDefault();
      winner.handler(event);
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, []);

  const registry = useMemo(() => ({ register, chords }), [register, chords]);
  return (
    <ChordContext.Provider value={registry}>
      <CheatsheetChord />
      {children}
    </ChordContext.Provider>
  );
}

function CheatsheetChord() {
  const [isOpen, setIsOpen] = useState(false);
  useChord({
    chord: 'mod+/',
    label: 'Keyboard shortcuts',
    scope: 'global',
    testId: 'cheatsheet',
    handler: () => {
      if (isOpen) setIsOpen(false);
      else if (!document.querySelector('[role="dialog"]')) setIsOpen(true);
    },
  });
  return <KeyboardCheatsheet open={isOpen} onOpenChange={setIsOpen} />;
}

export interface UseChordOptions {
  enabled?: boolean;
}

/** Binds a chord while the calling component is mounted; the latest handler always runs. */
export function useChord(record: ChordRecord, { enabled = true }: UseChordOptions = {}): void {
  const { register } = useChordRegistry();
  const handlerRef = useRef(record.handler);
  useEffect(() => {
    handlerRef.current = record.handler;
  });
  const { chord, label, scope, testId } = record;
  useEffect(() => {
    if (!enabled) return undefined;
    return register({ chord, label, scope, testId, handler: (event) => handlerRef.current(event) });
  }, [register, chord, label, scope, testId, enabled]);
}
