'use client';

import { FlaskConical } from 'lucide-react';
import type { ReactNode } from 'react';
import { cn } from '@/design-system';

/** Says, above what it heads, that this is the guided tour's sample data and not the Bridge's. */
export function SampleDataNotice({ children, className }: { children: ReactNode; className?: string }) {
  return (
    <div
      role="status"
      data-testid="sample-data-notice"
      className={cn(
        'flex flex-wrap items-center gap-x-3 gap-y-1 rounded-data border border-status-info/40 bg-status-info/10 px-3 py-2 text-desktop-sm',
        className,
      )}
    >
      <FlaskConical aria-hidden size={16} className="shrink-0 text-status-info" />
      <span className="font-medium text-text-primary">Sample data</span>
      <span className="min-w-0 flex-1 text-text-secondary">{children}</span>
    </div>
  );
}
