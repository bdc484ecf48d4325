'use client';

import { HelpCircle } from 'lucide-react';
import type { ReactNode } from 'react';
import { Tooltip } from './tooltip';

export interface HelpTipProps {
  label: string;
  content: ReactNode;
  placement?: 'top' | 'right' | 'bottom' | 'left';
}

export function HelpTip({ label, content, placement = 'top' }: HelpTipProps) {
  return (
    <Tooltip content={content} placement={placement} contentClassName="max-w-[320px] whitespace-normal">
      <button
        type="button"
        data-slot="help-tip"
        aria-label={`What is ${label}?`}
        onClick={(event) => event.preventDefault()}
        className="inline-flex size-5 items-center justify-center rounded-full text-text-tertiary hover:text-text-primary focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none"
      >
        <HelpCircle aria-hidden size={14} />
      </button>
    </Tooltip>
  );
}
