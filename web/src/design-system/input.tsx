'use client';

import { useId, type InputHTMLAttributes, type ReactNode, type Ref } from 'react';
import { cn } from './lib/cn';
import { FIELD_DISABLED, FIELD_FOCUS, FIELD_STATUS, type FieldStatus } from './lib/field-state';

export interface FieldMessages {
  error?: string;
  warning?: string;
  success?: string;
}

/** The one message a field shows: error before warning before success. */
export function pickFieldMessage(messages: FieldMessages): { status: FieldStatus; text: string } | null {
  for (const status of ['error', 'warning', 'success'] as const) {
    const text = messages[status];
    if (text) return { status, text };
  }
  return null;
}

const MESSAGE_COLOURS: Record<FieldStatus, string> = {
  error: 'text-status-error',
  warning: 'text-status-warning',
  success: 'text-status-success',
};

export function FieldMessage({ id, status, text }: { id: string; status: FieldStatus; text: string }) {
  return (
    <p id={id} data-slot="field-message" className={cn('mt-1 text-desktop-xs', MESSAGE_COLOURS[status])}>
      {text}
    </p>
  );
}

export interface InputProps extends Omit<InputHTMLAttributes<HTMLInputElement>, 'size'>, FieldMessages {
  inputSize?: 'md' | 'sm';
  leftIcon?: ReactNode;
  rightIcon?: ReactNode;
  ref?: Ref<HTMLInputElement>;
}

export function Input({
  inputSize = 'md',
  error,
  warning,
  success,
  leftIcon,
  rightIcon,
  className,
  id,
  'aria-describedby': describedBy,
  ...rest
}: InputProps) {
  const generatedId = useId();
  const inputId = id ?? `input-${generatedId}`;
  const message = pickFieldMessage({ error, warning, success });
  const messageId = `${inputId}-message`;
  return (
    <div data-slot="input-field" className="w-full">
      <div className="relative flex items-center">
        {leftIcon && (
          <span className="pointer-events-none absolute left-3 flex text-text-tertiary">{leftIcon}</span>
        )}
        <input
          id={inputId}
          data-slot="input"
          aria-invalid={error ? true : undefined}
          aria-describedby={cn(describedBy, message && messageId) || undefined}
          className={cn(
            'w-full rounded-data border border-border-default bg-surface-input px-3 text-desktop-sm text-text-primary placeholder:text-text-tertiary',
            inputSize === 'md' ? 'h-10' : 'h-8',
            leftIcon && 'pl-9',
            rightIcon && 'pr-9',
            FIELD_FOCUS,
            FIELD_DISABLED,
            message && FIELD_STATUS[message.status],
            className,
          )}
          {...rest}
        />
        {rightIcon && <span className="absolute right-3 flex text-text-tertiary">{rightIcon}</span>}
      </div>
      {message && <FieldMessage id={messageId} status={message.status} text={message.text} />}
    </div>
  );
}
