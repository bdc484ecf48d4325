'use client';

import { useState } from 'react';
import { textBoundNote, type TextBound } from '@/client-core';
import { Button, Modal, ModalFooter, Textarea } from '@/design-system';

export interface TextPromptModalProps {
  open: boolean;
  title: string;
  label: string;
  initialText: string;
  error?: string | null;
  submitLabel: string;
  /** How long the text may be, by where it is sent. */
  bound: TextBound;
  /** The trimmed text, or null when the user cancelled. */
  onClose: (text: string | null) => void;
}

/** Asks for one text; an empty answer counts as a cancel. */
export function TextPromptModal({
  open,
  title,
  label,
  initialText,
  error,
  submitLabel,
  bound,
  onClose,
}: TextPromptModalProps) {
  return (
    <Modal open={open} onOpenChange={(isOpen) => !isOpen && onClose(null)} title={title}>
      {open && (
        <PromptBody
          label={label}
          initialText={initialText}
          error={error}
          submitLabel={submitLabel}
          bound={bound}
          onClose={onClose}
        />
      )}
    </Modal>
  );
}

function PromptBody({
  label,
  initialText,
  error,
  submitLabel,
  bound,
  onClose,
}: Omit<TextPromptModalProps, 'open' | 'title'>) {
  const [text, setText] = useState(initialText);
  const lengthNote = textBoundNote(text.trim(), bound);
  const submit = () => {
    const trimmed = text.trim();
    if (lengthNote !== null) return;
    onClose(trimmed === '' ? null : trimmed);
  };
  return (
    <form
      onSubmit={(event) => {
        event.preventDefault();
        submit();
      }}
    >
      <label className="flex flex-col gap-2 text-desktop-sm text-text-secondary">
        {label}
        <Textarea
          autoFocus
          rows={3}
          value={text}
          error={lengthNote ?? undefined}
          onChange={(event) => setText(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
              event.preventDefault();
              submit();
            }
          }}
        />
      </label>
      {error && (
        <p role="alert" className="mt-2 text-desktop-xs text-status-error">
          {error}
        </p>
      )}
      <ModalFooter>
        <Button type="button" variant="secondary" onClick={() => onClose(null)}>
          Cancel
        </Button>
        <Button type="submit" disabled={text.trim() === '' || lengthNote !== null}>
          {submitLabel}
        </Button>
      </ModalFooter>
    </form>
  );
}
