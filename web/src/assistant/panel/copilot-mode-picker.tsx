'use client';

import { forwardRef, useEffect, useRef, type KeyboardEvent } from 'react';
import { ChevronDown } from 'lucide-react';
import { cn } from '@/design-system';
import type { AssistantMode } from '../copilot-ui-store';
import type { PostureOption } from './panel-model';

export interface CopilotModePickerProps {
  options: PostureOption[];
  current: AssistantMode;
  isOpen: boolean;
  onOpenChange: (open: boolean) => void;
  onSelect: (mode: AssistantMode) => void;
}

/** The posture picker: a button that opens a list of the four modes, each with why it is or isn't available. */
export const CopilotModePicker = forwardRef<HTMLButtonElement, CopilotModePickerProps>(
  function CopilotModePicker({ options, current, isOpen, onOpenChange, onSelect }, triggerRef) {
    const listRef = useRef<HTMLUListElement>(null);
    const wrapperRef = useRef<HTMLDivElement>(null);
    const currentOption = options.find((option) => option.id === current) ?? options[0];

    const optionButtons = () =>
      Array.from(listRef.current?.querySelectorAll<HTMLElement>('[role="option"]') ?? []);
    const focusTrigger = () => {
      if (typeof triggerRef === 'object' && triggerRef?.current) triggerRef.current.focus();
    };

    useEffect(() => {
      if (!isOpen) return;
      const buttons = optionButtons();
      const selected =
        buttons.find((button) => button.getAttribute('aria-selected') === 'true') ?? buttons[0];
      selected?.focus();
      const handlePointerDown = (event: PointerEvent) => {
        if (!wrapperRef.current?.contains(event.target as Node)) onOpenChange(false);
      };
      document.addEventListener('pointerdown', handlePointerDown);
      return () => document.removeEventListener('pointerdown', handlePointerDown);
    }, [isOpen, onOpenChange]);

    const handleTriggerKeyDown = (event: KeyboardEvent) => {
      if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
        event.preventDefault();
        onOpenChange(true);
      }
    };

    const handleListKeyDown = (event: KeyboardEvent) => {
      const buttons = optionButtons();
      const index = buttons.indexOf(document.activeElement as HTMLElement);
      const move = (next: number) => {
        event.preventDefault();
        buttons[(next + buttons.length) % buttons.length]?.focus();
      };
      if (event.key === 'ArrowDown') move(index + 1);
      else if (event.key === 'ArrowUp') move(index - 1);
      else if (event.key === 'Home') move(0);
      else if (event.key === 'End') move(buttons.length - 1);
      else if (event.key === 'Escape') {
        event.preventDefault();
        event.stopPropagation();
        onOpenChange(false);
        focusTrigger();
      }
    };

    return (
      <div ref={wrapperRef} className="relative">
        <button
          ref={triggerRef}
          type="button"
          aria-haspopup="listbox"
          aria-expanded={isOpen}
          aria-label={`Brisa posture: ${currentOption?.label ?? ''}`}
          onClick={() => onOpenChange(!isOpen)}
          onKeyDown={handleTriggerKeyDown}
          className="inline-flex items-center gap-1 rounded-data border border-border-default px-2 py-1 text-desktop-xs text-text-primary hover:bg-surface-overlay focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none"
        >
          {currentOption?.label}
          <ChevronDown aria-hidden size={12} />
        </button>
        {isOpen && (
          <ul
            ref={listRef}
            role="listbox"
            aria-label="Brisa posture"
            onKeyDown={handleListKeyDown}
            className="absolute top-full left-0 z-dropdown mt-1 w-72 rounded-surface border border-border-default bg-surface-elevated p-1 shadow-console-lg"
          >
            {options.map((option) => (
              <li
                key={option.id}
                role="option"
                tabIndex={-1}
                aria-selected={option.id === current}
                aria-disabled={!option.available}
                onClick={() => option.available && onSelect(option.id)}
                onKeyDown={(event) => {
                  if ((event.key === 'Enter' || event.key === ' ') && option.available) {
                    event.preventDefault();
                    onSelect(option.id);
                  }
                }}
                className={cn(
                  'flex cursor-pointer flex-col rounded-data px-2 py-1.5 text-left focus:bg-surface-overlay focus:outline-none',
                  !option.available && 'cursor-not-allowed opacity-60',
                )}
              >
                <span className="flex items-center gap-2 text-desktop-sm text-text-primary">
                  {option.label}
                  {!option.available && (
                    <span className="text-desktop-xs text-status-warning">Unavailable</span>
                  )}
                </span>
                <span className="text-desktop-xs text-text-secondary">
                  {option.available ? option.hint : option.reason}
                </span>
                {!option.available && option.remedyLabel && (
                  <span className="text-desktop-xs text-text-tertiary">{option.remedyLabel}</span>
                )}
              </li>
            ))}
          </ul>
        )}
      </div>
    );
  },
);
