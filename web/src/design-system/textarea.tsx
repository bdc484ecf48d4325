'use client';

import { useId, useLayoutEffect, useRef, useState, type TextareaHTMLAttributes } from 'react';
import { FieldMessage, pickFieldMessage, type FieldMessages } from './input';
import { cn } from './lib/cn';
import { FIELD_DISABLED, FIELD_FOCUS, FIELD_STATUS } from './lib/field-state';

export interface TextareaProps extends TextareaHTMLAttributes<HTMLTextAreaElement>, FieldMessages {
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
  error,
  warning,
  success,
  id,
  'aria-describedby': describedBy,
  ...rest
}: TextareaProps) {
  const ref = useRef<HTMLTextAreaElement>(null);
  const generatedId = useId();
  const textareaId = id ?? `textarea-${generatedId}`;
  const message = pickFieldMessage({ error, warning, success });
  const messageId = `${textareaId}-message`;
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
    <div data-slot="textarea-field" className="w-full">
      <div className="relative">
        <textarea
          ref={ref}
          id={textareaId}
          data-slot="textarea"
          aria-invalid={error ? true : undefined}
          aria-describedby={cn(describedBy, message && messageId) || undefined}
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
            message && FIELD_STATUS[message.status],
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
      {message && <FieldMessage id={messageId} status={message.status} text={message.text} />}
    </div>
  );
}
