'use client';

import { Search } from 'lucide-react';
import { useId, useRef, useState, type KeyboardEvent as ReactKeyboardEvent } from 'react';
import { createPortal } from 'react-dom';
import { Kbd, cn, displayText, useLayer } from '@/design-system';
import { useIsClient, useLayerAccent } from '../shell/frame-hooks';
import { useFocusTrap } from '../shell/use-focus-trap';
import type { PaletteCommand } from './palette-commands';
import { MODE_CHIPS, emptyPaletteText, filterPaletteCommands, parsePaletteQuery } from './palette-query';

export interface CommandPaletteProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  commands: readonly PaletteCommand[];
  placeholder?: string;
}

const LEGEND: [prefix: string, text: string][] = [
  ['>', 'Filter to commands only.'],
  ['@', 'Filter to symbols (recent sessions, populations, etc.).'],
  ['?', 'Show this help legend.'],
  ['(none)', 'Search across every entry.'],
];

function PrefixLegend() {
  return (
    <div className="px-4 py-3 text-desktop-sm">
      <h3 className="mb-2 text-desktop-xs font-semibold tracking-wide text-text-secondary uppercase">
        Prefix legend
      </h3>
      <dl className="grid grid-cols-[4rem_1fr] gap-x-3 gap-y-1.5">
        {LEGEND.map(([prefix, text]) => (
          <div key={prefix} className="contents">
            <dt className="font-mono text-text-primary">{prefix}</dt>
            <dd className="text-text-secondary">{text}</dd>
          </div>
        ))}
      </dl>
      <p className="mt-3 flex items-center gap-2 text-text-secondary">
        <Kbd shortcut="mod+/" />
        Show all keyboard shortcuts.
      </p>
    </div>
  );
}

/** Keyboard-first list of navigation, operator commands and the current alerts and interfaces. */
export function CommandPalette({
  open,
  onOpenChange,
  commands,
  placeholder = 'Type a command…',
}: CommandPaletteProps) {
  const isClient = useIsClient();
  if (!isClient || !open) return null;
  return createPortal(
    <PalettePanel onOpenChange={onOpenChange} commands={commands} placeholder={placeholder} />,
    document.body,
  );
}

function PalettePanel({ onOpenChange, commands, placeholder }: Omit<CommandPaletteProps, 'open'>) {
  // Mounted on every opening, so the query and the highlight always start empty.
  const [text, setText] = useState('');
  const [highlight, setHighlight] = useState(0);
  const panelRef = useRef<HTMLDivElement>(null);
  const baseId = useId();
  const accent = useLayerAccent();
  const layer = useLayer(true);
  useFocusTrap(panelRef, true, { isDeferred: true });

  const query = parsePaletteQuery(text);
  const shown = filterPaletteCommands(commands, query);
  const last = Math.max(0, shown.length - 1);
  if (highlight > last) setHighlight(last);
  const active = shown[Math.min(highlight, last)];
  const optionId = (index: number) => `${baseId}-option-${index}`;

  const run = (command: PaletteCommand) => {
    onOpenChange(false);
    window.setTimeout(() => command.onRun(), 0);
  };

  const handleKeyDown = (event: ReactKeyboardEvent) => {
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      if (shown.length === 0) return;
      const step = event.key === 'ArrowDown' ? 1 : -1;
      setHighlight((current) => (Math.min(current, last) + step + shown.length) % shown.length);
    } else if (event.key === 'Enter') {
      event.preventDefault();
      if (active) run(active);
    } else if (event.key === 'Escape' && layer.isTopFor(event.nativeEvent)) {
      event.preventDefault();
      if (query.mode !== null) setText('');
      else onOpenChange(false);
    }
  };

  // A dialog below keeps the rest of the page from taking presses; the palette, over it,
  // takes its own.
  return (
    <div className="pointer-events-auto fixed inset-0 z-modal" data-product-accent={accent ?? undefined}>
      <div
        data-testid="command-palette-scrim"
        aria-hidden
        className="absolute inset-0 bg-scrim backdrop-blur-[6px]"
        onMouseDown={(event) => {
          event.preventDefault();
          onOpenChange(false);
        }}
      />
      <div
        ref={panelRef}
        role="dialog"
        aria-modal="true"
        aria-labelledby={`${baseId}-title`}
        aria-describedby={`${baseId}-description`}
        tabIndex={-1}
        onKeyDown={handleKeyDown}
        className="absolute top-[15vh] left-1/2 flex w-[calc(100vw-2rem)] max-w-[36rem] -translate-x-1/2 flex-col overflow-hidden rounded-modal border border-border-default bg-surface-overlay text-text-primary shadow-console-lg outline-none"
      >
        <h2 id={`${baseId}-title`} className="sr-only">
          Command palette
        </h2>
        <p id={`${baseId}-description`} className="sr-only">
          Type a command to run, or use arrow keys to browse.
        </p>
        <div className="flex items-center gap-2 border-b border-border-subtle px-4 py-3">
          <Search aria-hidden size={16} className="shrink-0 text-text-secondary" />
          {query.mode && (
            <span
              data-testid="palette-mode-chip"
              className="rounded-data bg-surface-elevated px-1.5 py-0.5 text-desktop-xs font-medium text-text-secondary"
            >
              {MODE_CHIPS[query.mode]}
            </span>
          )}
          <input
            role="combobox"
            aria-label="Command"
            aria-expanded={query.mode !== 'help'}
            aria-controls={`${baseId}-list`}
            aria-autocomplete="list"
            aria-activedescendant={
              active && query.mode !== 'help' ? optionId(shown.indexOf(active)) : undefined
            }
            value={text}
            placeholder={placeholder}
            onChange={(event) => setText(event.target.value)}
            className="min-w-0 flex-1 bg-transparent text-desktop-base outline-none placeholder:text-text-secondary"
          />
          <kbd className="rounded-[4px] border border-border-default px-1 font-mono text-desktop-xs text-text-secondary">
            ESC
          </kbd>
        </div>
        {query.mode === 'help' ? (
          <PrefixLegend />
        ) : (
          <ul
            id={`${baseId}-list`}
            role="listbox"
            aria-label="Commands"
            className="max-h-[320px] overflow-y-auto py-1"
          >
            {shown.length === 0 && (
              <li role="presentation" className="px-4 py-3 text-desktop-sm text-text-secondary">
                {emptyPaletteText(query.mode)}
              </li>
            )}
            {shown.map((command, index) => {
              const isActive = command === active;
              const Glyph = command.icon;
              return (
                <li
                  key={command.id}
                  id={optionId(index)}
                  role="option"
                  aria-selected={isActive}
                  data-command-id={command.id}
                  onMouseEnter={() => setHighlight(index)}
                  onMouseDown={(event) => event.preventDefault()}
                  onClick={() => run(command)}
                  className={cn(
                    'flex cursor-pointer items-center gap-2 px-4 py-2 text-desktop-sm',
                    isActive ? 'bg-accent-current/15 text-text-primary' : 'text-text-secondary',
                  )}
                >
                  {Glyph ? (
                    <Glyph aria-hidden size={14} className="shrink-0" />
                  ) : (
                    <span className="w-[14px]" />
                  )}
                  <span className="min-w-0 flex-1 truncate">{displayText(command.label)}</span>
                  {command.hint && (
                    <span className="text-desktop-xs tracking-wide text-text-secondary uppercase">
                      {command.hint}
                    </span>
                  )}
                  {command.shortcut && <Kbd shortcut={command.shortcut} />}
                </li>
              );
            })}
          </ul>
        )}
      </div>
    </div>
  );
}
