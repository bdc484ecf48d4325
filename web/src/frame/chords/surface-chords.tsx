'use client';

import { useToast } from '@/design-system';
import type { ChordRecord } from './chord';
import { useChord } from './chord-provider';
import { copyCliMirror } from './cli-mirror';
import { acknowledgeVisibleAlerts, cycleSourceDensity } from './operator-actions';

export const SURFACE_CHORDS: readonly ChordRecord[] = [
  {
    chord: 'mod+shift+a',
    label: 'Acknowledge all visible alerts',
    scope: 'surface',
    testId: 'norv-ack-visible-alerts',
    handler: () => acknowledgeVisibleAlerts(),
  },
  {
    chord: 'mod+shift+d',
    label: 'Toggle source list density',
    scope: 'surface',
    testId: 'norv-toggle-density',
    handler: () => cycleSourceDensity(),
  },
];

function BoundChord({ record }: { record: ChordRecord }) {
  useChord(record);
  return null;
}

/** Binds the operator chords that every page offers. */
export function SurfaceChords() {
  return SURFACE_CHORDS.map((record) => <BoundChord key={record.testId} record={record} />);
}

/** Binds the chord that copies the command-line equivalent of the current view. */
export function CliMirrorChord() {
  const toast = useToast();
  useChord({
    chord: 'mod+shift+c',
    label: 'Copy CLI command',
    scope: 'global',
    testId: 'copy-cli',
    handler: () => {
      void copyCliMirror().then(({ text, refusal }) => {
        if (refusal === null) toast.success('Copied CLI command', { description: text });
        else toast.error(`The CLI command could not be copied: ${refusal}`, { description: text });
      });
    },
  });
  return null;
}
