'use client';

import { useLayoutEffect, useRef, useState, type TextareaHTMLAttributes } from 'react';
import { cn } from './lib/cn';
import { FIELD_DISABLED, FIELD_FOCUS } from './lib/field-state';

export interface TextareaProps extends TextareaHTMLAttributes<HTMLTextAreaElement> {
  autoResize?: boolean;
  showCharCount?: boolean;
}

export function Textarea({
  autoResize = false,
  showCharCount = false,
  maxLength,
  className,
  onChange,
  value,
  defaultValue,
  ...rest
}: TextareaProps) {
  const ref = useRef<HTMLTextAreaElement>(null);
  const [length, setLength] = useState(() => String(value ?? defaultValue ?? '').length);
  const currentLength = value !== undefined ? String(value).length : length;

  useLayoutEffect(() => {
    const element = ref.current;
    if (!autoResize || !element) return;
    element.style.height = 'auto';
    element.style.height = `${element.scrollHeight}px`;
  }, [autoResize, currentLength, value]);

  const hasCounter = showCharCount && maxLength !== undefined;
  return (
    <div data-slot="textarea-field" className="relative w-full">
      <textarea
        ref={ref}
        data-slot="textarea"
        maxLength={maxLength}
        value={value}
        defaultValue={defaultValue}
        onChange={(event) => {
          setLength(event.target.value.length);
          onChange?.(event);
        }}
        className={cn(
          'min-h-20 w-full resize-y rounded-data border border-border-default bg-surface-input px-3 py-2 text-desktop-sm text-text-primary placeholder:text-text-tertiary',
          hasCounter && 'pb-6',
          FIELD_FOCUS,
          FIELD_DISABLED,
          className,
        )}
        {...rest}
      />
      {hasCounter && (
        <span
          data-slot="char-count"
          className="pointer-events-none absolute right-2 bottom-2 text-desktop-xs text-text-tertiary tabular-nums"
        >
          {currentLength}/{maxLength}
        </span>
      )}
    </div>
  );
}
