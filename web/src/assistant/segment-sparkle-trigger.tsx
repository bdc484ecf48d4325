'use client';

import { Sparkles } from 'lucide-react';
import { useEffect, useId, useRef, useState } from 'react';
import { cn } from '@/design-system';

export interface SegmentSparkleTriggerProps {
  onRefine: (text: string) => void;
  segmentLabel?: string;
  className?: string;
  alwaysVisible?: boolean;
}

/** A small button on a message segment that asks the assistant to change it. */
export function SegmentSparkleTrigger({
  onRefine,
  segmentLabel = 'segment',
  className,
  alwaysVisible = false,
}: SegmentSparkleTriggerProps) {
  const [isOpen, setIsOpen] = useState(false);
  const [text, setText] = useState('');
  const rootRef = useRef<HTMLDivElement>(null);
  const inputRef = useRef<HTMLInputElement>(null);
  const dialogId = useId();

  useEffect(() => {
    if (!isOpen) return undefined;
    inputRef.current?.focus();
    const onPointerDown = (event: MouseEvent) => {
      if (!rootRef.current?.contains(event.target as Node)) setIsOpen(false);
    };
    document.addEventListener('mousedown', onPointerDown);
    return () => document.removeEventListener('mousedown', onPointerDown);
  }, [isOpen]);

  const trimmed = text.trim();
  return (
    <div ref={rootRef} className={cn('relative inline-flex', className)}>
      <button
        type="button"
        aria-label={`Refine ${segmentLabel} with AI`}
        aria-expanded={isOpen}
        aria-controls={isOpen ? dialogId : undefined}
        onClick={() => setIsOpen((open) => !open)}
        className={cn(
          'flex size-6 items-center justify-center rounded-full text-accent-current hover:bg-surface-elevated focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none',
          !alwaysVisible && !isOpen && 'opacity-0 group-hover:opacity-100 focus-visible:opacity-100',
        )}
      >
        <Sparkles aria-hidden size={14} />
      </button>
      {isOpen && (
        <form
          id={dialogId}
          role="dialog"
          aria-label="Refine segment"
          onKeyDown={(event) => {
            if (event.key !== 'Escape') return;
            event.stopPropagation();
            setIsOpen(false);
          }}
          onSubmit={(event) => {
            event.preventDefault();
            if (trimmed === '') return;
            onRefine(trimmed);
            setText('');
            setIsOpen(false);
          }}
          className="absolute top-full right-0 z-dropdown mt-1 flex w-72 gap-2 rounded-surface border border-border-default bg-surface-overlay p-2 shadow-console-md"
        >
          <input
            ref={inputRef}
            aria-label="Refinement"
            value={text}
            placeholder="Ask AI to change this segment..."
            onChange={(event) => setText(event.target.value)}
            className="min-w-0 flex-1 rounded-data border border-border-default bg-surface-input px-2 text-desktop-sm outline-none"
          />
          <button
            type="submit"
            disabled={trimmed === ''}
            className="rounded-data bg-accent-current px-2 text-desktop-xs font-medium text-text-inverse disabled:opacity-50"
          >
            Refine
          </button>
        </form>
      )}
    </div>
  );
}
