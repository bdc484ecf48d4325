'use client';

import * as RadioGroupPrimitive from '@radix-ui/react-radio-group';
import { createContext, useContext, useId, type ReactNode } from 'react';
import { cn } from './lib/cn';

const RadioGroupIdContext = createContext('');

export interface RadioGroupProps {
  value?: string;
  onValueChange?: (value: string) => void;
  orientation?: 'vertical' | 'horizontal';
  className?: string;
  'aria-label'?: string;
  'aria-labelledby'?: string;
  children: ReactNode;
}

export function RadioGroup({
  value,
  onValueChange,
  orientation = 'vertical',
  className,
  children,
  ...aria
}: RadioGroupProps) {
  const groupId = useId();
  return (
    <RadioGroupIdContext.Provider value={groupId}>
      <RadioGroupPrimitive.Root
        data-slot="radio-group"
        value={value}
        onValueChange={onValueChange}
        orientation={orientation}
        className={cn('flex', orientation === 'vertical' ? 'flex-col gap-2' : 'flex-row gap-4', className)}
        {...aria}
      >
        {children}
      </RadioGroupPrimitive.Root>
    </RadioGroupIdContext.Provider>
  );
}

export interface RadioProps {
  value: string;
  label: string;
  disabled?: boolean;
  className?: string;
}

export function Radio({ value, label, disabled, className }: RadioProps) {
  // Scoped by the group, so one value in two groups still gives two ids.
  const groupId = useContext(RadioGroupIdContext);
  const id = `radio-${groupId}-${value}`;
  return (
    <div data-slot="radio-field" className={cn('inline-flex items-center gap-2', className)}>
      <RadioGroupPrimitive.Item
        id={id}
        value={value}
        disabled={disabled}
        data-slot="radio"
        className={cn(
          'flex size-4 shrink-0 items-center justify-center rounded-full border border-border-strong bg-surface-input',
          'focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none',
          'data-[state=checked]:border-accent-current disabled:cursor-not-allowed disabled:opacity-50',
        )}
      >
        <RadioGroupPrimitive.Indicator className="size-2 rounded-full bg-accent-current" />
      </RadioGroupPrimitive.Item>
      <label htmlFor={id} className="cursor-pointer text-desktop-sm text-text-primary select-none">
        {label}
      </label>
    </div>
  );
}
