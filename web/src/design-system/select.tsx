'use client';

import * as SelectPrimitive from '@radix-ui/react-select';
import { Check, ChevronDown } from 'lucide-react';
import { useState, type ReactNode } from 'react';
import { cn } from './lib/cn';
import { useKitLayer, usePortalAccent } from './modal';
import { FIELD_DISABLED, FIELD_FOCUS } from './lib/field-state';
import { boundedWords } from './bridge-text';

export interface SelectProps {
  value?: string;
  onValueChange?: (value: string) => void;
  placeholder?: string;
  disabled?: boolean;
  size?: 'md' | 'sm';
  ariaLabel?: string;
  id?: string;
  className?: string;
  children: ReactNode;
}

export function Select({
  value,
  onValueChange,
  placeholder = 'Select...',
  disabled,
  size = 'md',
  ariaLabel,
  id,
  className,
  children,
}: SelectProps) {
  const [isOpen, setIsOpen] = useState(false);
  const accent = usePortalAccent(isOpen);
  const layer = useKitLayer(isOpen, () => setIsOpen(false));
  return (
    <SelectPrimitive.Root
      value={value}
      onValueChange={onValueChange}
      disabled={disabled}
      open={isOpen}
      onOpenChange={setIsOpen}
    >
      <SelectPrimitive.Trigger
        id={id}
        data-slot="select-trigger"
        aria-label={ariaLabel}
        className={cn(
          'inline-flex w-full items-center justify-between gap-2 rounded-data border border-border-default bg-surface-input px-3 text-desktop-sm text-text-primary data-[placeholder]:text-text-tertiary',
          size === 'md' ? 'h-10' : 'h-8',
          FIELD_FOCUS,
          FIELD_DISABLED,
          className,
        )}
      >
        <SelectPrimitive.Value placeholder={placeholder} />
        <SelectPrimitive.Icon>
          <ChevronDown aria-hidden size={14} className="text-text-tertiary" />
        </SelectPrimitive.Icon>
      </SelectPrimitive.Trigger>
      <SelectPrimitive.Portal>
        <SelectPrimitive.Content
          data-slot="select-content"
          data-product-accent={accent ?? undefined}
          onEscapeKeyDown={layer.onEscapeKeyDown}
          onPointerDownOutside={layer.onInteractOutside}
          position="popper"
          side="bottom"
          sideOffset={4}
          className="z-dropdown max-h-[var(--radix-select-content-available-height)] min-w-[var(--radix-select-trigger-width)] overflow-hidden rounded-surface border border-border-default bg-surface-elevated text-text-primary shadow-console-lg"
        >
          <SelectPrimitive.Viewport className="p-1">{children}</SelectPrimitive.Viewport>
        </SelectPrimitive.Content>
      </SelectPrimitive.Portal>
    </SelectPrimitive.Root>
  );
}

export interface SelectItemProps {
  value: string;
  disabled?: boolean;
  className?: string;
  children: ReactNode;
}

export function SelectItem({ value, disabled, className, children }: SelectItemProps) {
  return (
    <SelectPrimitive.Item
      value={value}
      disabled={disabled}
      data-slot="select-item"
      className={cn(
        'relative flex h-8 cursor-default items-center rounded-data pr-8 pl-2 text-desktop-sm outline-none select-none',
        'data-[disabled]:opacity-50 data-[highlighted]:bg-surface-overlay',
        className,
      )}
    >
      <SelectPrimitive.ItemText>{boundedWords(children)}</SelectPrimitive.ItemText>
      <SelectPrimitive.ItemIndicator className="absolute right-2 flex text-accent-current">
        <Check aria-hidden size={14} />
      </SelectPrimitive.ItemIndicator>
    </SelectPrimitive.Item>
  );
}

export function SelectGroup({ label, children }: { label?: string; children: ReactNode }) {
  return (
    <SelectPrimitive.Group data-slot="select-group">
      {label && (
        <SelectPrimitive.Label className="px-2 py-1 text-desktop-xs text-text-tertiary">
          {label}
        </SelectPrimitive.Label>
      )}
      {children}
    </SelectPrimitive.Group>
  );
}

export function SelectSeparator({ className }: { className?: string }) {
  return (
    <SelectPrimitive.Separator
      data-slot="select-separator"
      className={cn('my-1 h-px bg-border-subtle', className)}
    />
  );
}
