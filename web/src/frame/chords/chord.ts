export type ChordScope = 'global' | 'surface';

export interface ParsedChord {
  mod: boolean;
  ctrl: boolean;
  alt: boolean;
  shift: boolean;
  /** Lower-case key, or null when the text names modifiers only. */
  key: string | null;
}

export interface ChordRecord {
  chord: string;
  label: string;
  scope: ChordScope;
  testId: string;
  handler: (event: KeyboardEvent) => void;
}

/** The modifier state and key of a key press, as the matcher reads it. */
export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

const MOD_TOKENS = new Set(['mod', 'cmd', 'command', '⌘']);
const CTRL_TOKENS = new Set(['ctrl', 'control', '⌃']);
const ALT_TOKENS = new Set(['alt', 'option', '⌥']);
const SHIFT_TOKENS = new Set(['shift', '⇧']);

/** Parses chord text such as "mod+shift+a"; the last non-modifier token is the key. */
export function parseChord(text: string): ParsedChord {
  const parsed: ParsedChord = { mod: false, ctrl: false, alt: false, shift: false, key: null };
  for (const raw of text.split('+')) {
    const token = raw.trim().toLowerCase();
    if (!token) continue;
    if (MOD_TOKENS.has(token)) parsed.mod = true;
    else if (CTRL_TOKENS.has(token)) parsed.ctrl = true;
    else if (ALT_TOKENS.has(token)) parsed.alt = true;
    else if (SHIFT_TOKENS.has(token)) parsed.shift = true;
    else parsed.key = token;
  }
  return parsed;
}

/** Two records with the same identity clash: scope, modifiers in a fixed order, key. */
export function chordIdentity(scope: ChordScope, chord: string): string {
  const parsed = parseChord(chord);
  const modifiers = (['mod', 'ctrl', 'alt', 'shift'] as const).filter((name) => parsed[name]);
  return `${scope}:${modifiers.join('+')}:${parsed.key ?? ''}`;
}

export function chordMatches(chord: string, press: KeyPress): boolean {
  const parsed = parseChord(chord);
  if (parsed.key === null || parsed.key !== press.key.toLowerCase()) return false;
  if (parsed.mod && !(press.ctrlKey || press.metaKey)) return false;
  if (parsed.ctrl && !press.ctrlKey) return false;
  if (parsed.alt && !press.altKey) return false;
  if (parsed.shift && !press.shiftKey) return false;
  if (!parsed.mod && !parsed.ctrl && (press.ctrlKey || press.metaKey)) return false;
  if (parsed.ctrl && !parsed.mod && press.metaKey) return false;
  if (!parsed.alt && press.altKey) return false;
  if (!parsed.shift && press.shiftKey) return false;
  return true;
}

/**
 * Picks the record a key press runs. Surface bindings shadow global ones; among
 * the rest a chord that names ctrl wins while Ctrl is held, else the earliest.
 */
export function pickChord<T extends Pick<ChordRecord, 'chord' | 'scope'>>(
  records: readonly T[],
  press: KeyPress,
): T | undefined {
  const matching = records.filter((record) => chordMatches(record.chord, press));
  const surface = matching.filter((record) => record.scope === 'surface');
  const candidates = surface.length > 0 ? surface : matching;
  if (press.ctrlKey) {
    const namingCtrl = candidates.find((record) => parseChord(record.chord).ctrl);
    if (namingCtrl) return namingCtrl;
  }
  return candidates[0];
}

export function duplicateChordWarning(earlier: ChordRecord, added: ChordRecord): string {
  return (
    `[chord-registry] duplicate chord "${added.chord}" in scope "${added.scope}" ` +
    `(already bound to "${earlier.label}"; now also "${added.label}").`
  );
}
