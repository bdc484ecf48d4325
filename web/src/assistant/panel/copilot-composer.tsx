'use client';

import { forwardRef, useId, type KeyboardEvent } from 'react';
import { Send } from 'lucide-react';
import { textBoundNote, type TextBound } from '@/client-core';
import { FieldMessage } from '@/design-system';

// A request travels in a JSON body.
const REQUEST_BOUND: TextBound = { carrier: 'body', what: 'Requests to Brisa', to: 'send it' };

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
  const noteId = useId();
  const lengthNote = textBoundNote(value.trim(), REQUEST_BOUND);
  const canSend = !disabled && value.trim() !== '' && lengthNote === null;
  const handleKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    // keyCode 229 is what WebKit reports for keys an input method is still composing.
    const isComposing = event.nativeEvent.isComposing || event.keyCode === 229;
    if (event.key === 'Enter' && !event.shiftKey && !isComposing) {
      event.preventDefault();
      if (lengthNote === null) onSend();
    }
  };
  return (
    <div>
      <div className="flex items-end gap-2">
        <textarea
          ref={ref}
          rows={3}
          aria-label="Message Brisa"
          aria-invalid={lengthNote !== null || undefined}
          aria-describedby={lengthNote === null ? undefined : noteId}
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
          disabled={!canSend}
          onClick={onSend}
          className="rounded-data bg-accent-current p-2 text-text-inverse disabled:opacity-50 focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:ring-offset-1 focus-visible:outline-none"
        >
          <Send aria-hidden size={14} />
        </button>
      </div>
      {lengthNote !== null && <FieldMessage id={noteId} status="error" text={lengthNote} />}
    </div>
  );
});
