'use client';

import { forwardRef, type KeyboardEvent } from 'react';
import { Send } from 'lucide-react';

export interface CopilotComposerProps {
  value: string;
  onChange: (value: string) => void;
  onSend: () => void;
  placeholder: string;
  disabled: boolean;
}

/** Three lines for the request: Enter sends, Shift+Enter breaks the line, nothing sends mid-composition. */
export const CopilotComposer = forwardRef<HTMLTextAreaElement, CopilotComposerProps>(function CopilotComposer(
  { value, onChange, onSend, placeholder, disabled },
  ref,
) {
  const handleKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    // keyCode 229 is what WebKit reports for keys an input method is still composing.
    const isComposing = event.nativeEvent.isComposing || event.keyCode === 229;
    if (event.key === 'Enter' && !event.shiftKey && !isComposing) {
      event.preventDefault();
      onSend();
    }
  };
  return (
    <div className="flex items-end gap-2">
      <textarea
        ref={ref}
        rows={3}
        aria-label="Message Brisa"
        value={value}
        placeholder={placeholder}
        disabled={disabled}
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={handleKeyDown}
        className="min-h-0 flex-1 resize-none rounded-data border border-border-default bg-surface-input px-2 py-1.5 text-desktop-sm text-text-primary placeholder:text-text-tertiary focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none disabled:opacity-50"
      />
      <button
        type="button"
        aria-label="Send message"
        title="Send (Enter)"
        disabled={disabled || value.trim() === ''}
        onClick={onSend}
        className="rounded-data bg-accent-current p-2 text-text-inverse disabled:opacity-50 focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:ring-offset-1 focus-visible:outline-none"
      >
        <Send aria-hidden size={14} />
      </button>
    </div>
  );
});
