'use client';

import * as CheckboxPrimitive from '@radix-ui/react-checkbox';
import { Check, Minus } from 'lucide-react';
import { useId } from 'react';
import { cn } from './lib/cn';

export interface CheckboxProps {
  checked?: boolean | 'indeterminate';
  onCheckedChange?: (checked: boolean | 'indeterminate') => void;
  label?: string;
  disabled?: boolean;
  id?: string;
  className?: string;
  'aria-label'?: string;
}

export function Checkbox({
  checked,
  onCheckedChange,
  label,
  disabled,
  id,
  className,
  'aria-label': ariaLabel,
}: CheckboxProps) {
  // Generated rather than derived from the label, so two boxes with one label
  // never share an id.
  const generatedId = useId();
  const boxId = id ?? `cb-${generatedId}`;
  return (
    <div data-slot="checkbox-field" className={cn('inline-flex items-center gap-2', className)}>
      <CheckboxPrimitive.Root
        id={boxId}
        data-slot="checkbox"
        checked={checked}
        onCheckedChange={onCheckedChange}
        disabled={disabled}
        aria-label={ariaLabel}
        className={cn(
          'flex size-4 shrink-0 items-center justify-center rounded-[4px] border border-border-strong bg-surface-input text-text-inverse',
          'focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none',
          'data-[state=checked]:border-accent-current data-[state=checked]:bg-accent-current',
          'data-[state=indeterminate]:border-accent-current data-[state=indeterminate]:bg-accent-current',
          'disabled:cursor-not-allowed disabled:opacity-50',
        )}
      >
        <CheckboxPrimitive.Indicator className="flex">
          {checked === 'indeterminate' ? (
            <Minus aria-hidden size={12} strokeWidth={3} />
          ) : (
            <Check aria-hidden size={12} strokeWidth={3} />
          )}
        </CheckboxPrimitive.Indicator>
      </CheckboxPrimitive.Root>
      {label && (
        <label htmlFor={boxId} className="cursor-pointer text-desktop-sm text-text-primary select-none">
          {label}
        </label>
      )}
    </div>
  );
}
