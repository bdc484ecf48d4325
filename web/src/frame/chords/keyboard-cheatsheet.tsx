'use client';

import { Search } from 'lucide-react';
import { useState } from 'react';
import { Input, Kbd, Modal } from '@/design-system';
import type { ChordRecord, ChordScope } from './chord';
import { useChordRegistry } from './chord-provider';

const GROUPS: { scope: ChordScope; title: string }[] = [
  { scope: 'global', title: 'Global' },
  { scope: 'surface', title: 'This surface' },
];

export function filterChords(chords: readonly ChordRecord[], filter: string): ChordRecord[] {
  const needle = filter.trim().toLowerCase();
  return chords.filter(
    (record) => record.label.toLowerCase().includes(needle) || record.chord.toLowerCase().includes(needle),
  );
}

export interface KeyboardCheatsheetProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

/** Lists every chord bound right now, so a shortcut shown is always one that works. */
export function KeyboardCheatsheet({ open, onOpenChange }: KeyboardCheatsheetProps) {
  const { chords } = useChordRegistry();
  const [filter, setFilter] = useState('');

  // Escape with a filter typed clears it and keeps the list open.
  const handleEscape = (event: KeyboardEvent) => {
    if (filter === '') return;
    event.preventDefault();
    setFilter('');
  };

  const handleOpenChange = (next: boolean) => {
    if (!next) setFilter('');
    onOpenChange(next);
  };

  const shown = filterChords(chords, filter);
  return (
    <Modal
      open={open}
      onOpenChange={handleOpenChange}
      onEscapeKeyDown={handleEscape}
      title="Keyboard shortcuts"
      size="md"
    >
      <Input
        aria-label="Filter shortcuts"
        placeholder="Filter shortcuts…"
        value={filter}
        onChange={(event) => setFilter(event.target.value)}
        leftIcon={<Search aria-hidden size={14} />}
        inputSize="sm"
      />
      {shown.length === 0 ? (
        <p className="mt-4 text-desktop-sm text-text-secondary">No shortcuts match.</p>
      ) : (
        GROUPS.map(({ scope, title }) => {
          const rows = shown.filter((record) => record.scope === scope);
          if (rows.length === 0) return null;
          return (
            <section key={scope} aria-label={title} className="mt-4">
              <h3 className="mb-1 text-desktop-xs font-semibold tracking-wide text-text-secondary uppercase">
                {title}
              </h3>
              <ul className="flex flex-col">
                {rows.map((record) => (
                  <li
                    key={record.testId}
                    data-testid={`chord-${record.testId}`}
                    className="flex items-center justify-between gap-4 py-1.5 text-desktop-sm"
                  >
                    <span>{record.label}</span>
                    <Kbd shortcut={record.chord} />
                  </li>
                ))}
              </ul>
            </section>
          );
        })
      )}
    </Modal>
  );
}
