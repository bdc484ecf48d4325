'use client';

import * as SwitchPrimitive from '@radix-ui/react-switch';
import { useId } from 'react';
import { cn } from './lib/cn';

export interface ToggleProps {
  checked?: boolean;
  onCheckedChange?: (checked: boolean) => void;
  label?: string;
  size?: 'md' | 'sm';
  disabled?: boolean;
  accentColor?: string;
  id?: string;
  className?: string;
  'aria-label'?: string;
}

export function Toggle({
  checked,
  onCheckedChange,
  label,
  size = 'md',
  disabled,
  accentColor,
  id,
  className,
  'aria-label': ariaLabel,
}: ToggleProps) {
  const generatedId = useId();
  const toggleId = id ?? `toggle-${generatedId}`;
  const isMedium = size === 'md';
  return (
    <div data-slot="toggle-field" className={cn('inline-flex items-center gap-2', className)}>
      <SwitchPrimitive.Root
        id={toggleId}
        data-slot="toggle"
        checked={checked}
        onCheckedChange={onCheckedChange}
        disabled={disabled}
        aria-label={ariaLabel}
        style={checked && accentColor ? { backgroundColor: accentColor } : undefined}
        className={cn(
          'relative inline-flex shrink-0 cursor-pointer items-center rounded-full p-0.5 transition-colors duration-slow',
          'focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:ring-offset-1 focus-visible:ring-offset-surface-app focus-visible:outline-none',
          'data-[state=unchecked]:bg-text-tertiary/45',
          'data-[state=checked]:bg-accent-current data-[state=checked]:shadow-[inset_0_0_6px_rgb(255_255_255/0.25)]',
          'disabled:cursor-not-allowed disabled:opacity-50',
          isMedium ? 'h-5 w-9' : 'h-4 w-7',
        )}
      >
        <SwitchPrimitive.Thumb
          className={cn(
            'block rounded-full bg-white shadow-console-sm transition-transform duration-slow ease-spring',
            isMedium
              ? 'size-4 data-[state=checked]:translate-x-4'
              : 'size-3 data-[state=checked]:translate-x-3',
          )}
        />
      </SwitchPrimitive.Root>
      {label && (
        <label htmlFor={toggleId} className="cursor-pointer text-desktop-sm text-text-primary select-none">
          {label}
        </label>
      )}
    </div>
  );
}
