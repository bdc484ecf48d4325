import type { PaletteCommand, PaletteMode } from './palette-commands';

export type PaletteQueryMode = PaletteMode | 'help';

export interface PaletteQuery {
  mode: PaletteQueryMode | null;
  search: string;
}

const PREFIXES: Record<string, PaletteQueryMode> = { '>': 'commands', '@': 'symbols', '?': 'help' };

export const MODE_CHIPS: Record<PaletteQueryMode, string> = {
  commands: 'Commands',
  symbols: 'Symbols',
  help: 'Help',
};

export function parsePaletteQuery(text: string): PaletteQuery {
  const mode = PREFIXES[text.charAt(0)];
  return mode ? { mode, search: text.slice(1) } : { mode: null, search: text };
}

/** The entries a query lists, in the order of the command list. */
export function filterPaletteCommands(
  commands: readonly PaletteCommand[],
  query: PaletteQuery,
): PaletteCommand[] {
  if (query.mode === 'help') return [];
  const needle = query.search.toLowerCase();
  return commands.filter((command) => {
    if (query.mode !== null && (command.mode ?? 'commands') !== query.mode) return false;
    if (needle === '') return true;
    return (
      command.label.toLowerCase().includes(needle) || (command.hint ?? '').toLowerCase().includes(needle)
    );
  });
}

export function emptyPaletteText(mode: PaletteQueryMode | null): string {
  return mode === 'symbols' ? 'No symbols match.' : 'No commands match.';
}
