'use client';

import * as PopoverPrimitive from '@radix-ui/react-popover';
import { ChevronDown } from 'lucide-react';
import { useId, useMemo, useState, type KeyboardEvent } from 'react';
import { displayText } from './display-text';
import { cn } from './lib/cn';
import { FIELD_DISABLED, FIELD_FOCUS } from './lib/field-state';
import { usePortalAccent } from './modal';

export interface SearchSelectOption {
  value: string;
  label: string;
}

export interface SearchSelectProps {
  /** The chooser's name, and the filter field's: "Filter " and `noun.many`. */
  ariaLabel: string;
  value: string;
  onValueChange: (value: string) => void;
  /** Choices always offered first, whatever is typed (such as "All interfaces"). */
  leading?: readonly SearchSelectOption[];
  /** The choices to find among, in the order offered. */
  options: readonly SearchSelectOption[];
  /** What the choices are, as "interface" and "interfaces". */
  noun: { one: string; many: string };
  size?: 'md' | 'sm';
  disabled?: boolean;
  className?: string;
}

/** How many matching choices the list draws; the rest are counted, and typing narrows them. */
export const SHOWN_CHOICES = 50;

/** The choices that match `typed` (in label or value, any case), the first `limit` of them, and how many match. */
export function matchingChoices(
  options: readonly SearchSelectOption[],
  keys: readonly string[],
  typed: string,
  limit = SHOWN_CHOICES,
): { shown: SearchSelectOption[]; matched: number } {
  const needle = typed.trim().toLowerCase();
  const shown: SearchSelectOption[] = [];
  let matched = 0;
  for (let index = 0; index < options.length; index += 1) {
    if (needle !== '' && !keys[index]!.includes(needle)) continue;
    matched += 1;
    if (shown.length < limit) shown.push(options[index]!);
  }
  return { shown, matched };
}

/** What the list says under its choices when some matched but are not drawn, or none matched. */
export function moreChoicesText(
  matched: number,
  shown: number,
  typed: string,
  noun: { one: string; many: string },
): string | null {
  if (matched === 0 && typed.trim() !== '') return `No ${noun.one} matches “${displayText(typed.trim())}”.`;
  const more = matched - shown;
  if (more <= 0) return null;
  return `${more.toLocaleString()} more ${more === 1 ? noun.one : noun.many} — type to narrow`;
}

/**
 * A chooser among as many choices as the Bridge lists: a field to type in narrows them,
 * and the list draws the first `SHOWN_CHOICES` that match and counts the rest, so that
 * thousands of choices open as quickly as ten. The choices' labels are drawn as every
 * word from the Bridge is (`displayText`).
 */
export function SearchSelect({
  ariaLabel,
  value,
  onValueChange,
  leading = [],
  options,
  noun,
  size = 'md',
  disabled,
  className,
}: SearchSelectProps) {
  const [isOpen, setIsOpen] = useState(false);
  const [typed, setTyped] = useState('');
  const [active, setActive] = useState(0);
  const accent = usePortalAccent(isOpen);
  const listId = useId();
  const keys = useMemo(
    () => options.map((option) => `${option.label}\u0000${option.value}`.toLowerCase()),
    [options],
  );
  const { shown, matched } = useMemo(() => matchingChoices(options, keys, typed), [options, keys, typed]);
  const offered = [...leading, ...shown];
  const chosen =
    leading.find((option) => option.value === value) ?? options.find((option) => option.value === value);
  const more = moreChoicesText(matched, shown.length, typed, noun);

  const open = (next: boolean) => {
    setIsOpen(next);
    setTyped('');
    setActive(0);
  };
  const choose = (option: SearchSelectOption) => {
    onValueChange(option.value);
    open(false);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      const step = event.key === 'ArrowDown' ? 1 : -1;
      setActive((current) => Math.min(Math.max(current + step, 0), Math.max(offered.length - 1, 0)));
    } else if (event.key === 'Enter') {
      event.preventDefault();
      const option = offered[active];
      if (option) choose(option);
    }
  };

  return (
    <PopoverPrimitive.Root open={isOpen} onOpenChange={open} modal={false}>
      <PopoverPrimitive.Trigger
        type="button"
        role="combobox"
        aria-label={ariaLabel}
        aria-expanded={isOpen}
        aria-haspopup="listbox"
        disabled={disabled}
        data-slot="search-select-trigger"
        data-options={options.length}
        className={cn(
          'inline-flex w-full items-center justify-between gap-2 rounded-data border border-border-default bg-surface-input px-3 text-desktop-sm text-text-primary',
          size === 'md' ? 'h-10' : 'h-8',
          FIELD_FOCUS,
          FIELD_DISABLED,
          className,
        )}
      >
        <span className="truncate">{chosen ? displayText(chosen.label) : value}</span>
        <ChevronDown aria-hidden size={14} className="shrink-0 text-text-tertiary" />
      </PopoverPrimitive.Trigger>
      <PopoverPrimitive.Portal>
        <PopoverPrimitive.Content
          data-slot="search-select-content"
          data-product-accent={accent ?? undefined}
          side="bottom"
          align="start"
          sideOffset={4}
          className="z-dropdown flex max-h-[min(24rem,var(--radix-popover-content-available-height))] w-[var(--radix-popover-trigger-width)] min-w-64 flex-col overflow-hidden rounded-surface border border-border-default bg-surface-elevated p-1 text-text-primary shadow-console-lg outline-none"
        >
          <input
            type="text"
            role="searchbox"
            aria-label={`Filter ${noun.many}`}
            aria-controls={listId}
            aria-activedescendant={offered[active] ? `${listId}-${active}` : undefined}
            placeholder={`Type to filter ${noun.many}`}
            autoFocus
            value={typed}
            onChange={(event) => {
              setTyped(event.target.value);
              setActive(0);
            }}
            onKeyDown={onKeyDown}
            className={cn(
              'mb-1 h-8 w-full rounded-data border border-border-default bg-surface-input px-2 text-desktop-sm',
              FIELD_FOCUS,
            )}
          />
          <ul id={listId} role="listbox" aria-label={ariaLabel} className="min-h-0 overflow-y-auto">
            {offered.map((option, index) => (
              <li
                key={`${index < leading.length ? 'leading' : 'option'}:${option.value}`}
                id={`${listId}-${index}`}
                role="option"
                aria-selected={option.value === value}
                data-active={index === active || undefined}
                onPointerMove={() => setActive(index)}
                onClick={() => choose(option)}
                className="cursor-default truncate rounded-data px-2 py-1.5 text-desktop-sm data-[active]:bg-surface-overlay aria-selected:font-medium"
              >
                {displayText(option.label)}
              </li>
            ))}
          </ul>
          {more !== null && (
            <p role="status" className="px-2 py-1.5 text-desktop-xs text-text-secondary">
              {more}
            </p>
          )}
        </PopoverPrimitive.Content>
      </PopoverPrimitive.Portal>
    </PopoverPrimitive.Root>
  );
}
