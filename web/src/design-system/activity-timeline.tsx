import type { ReactNode } from 'react';
import { boundedWords } from './bridge-text';
import { cn } from './lib/cn';

export interface ActivityTimelineItem {
  id: string;
  actor: ReactNode;
  action: ReactNode;
  detail?: ReactNode;
  time: string;
}

export interface ActivityTimelineProps {
  items: readonly ActivityTimelineItem[];
  empty?: string;
  className?: string;
}

// An entry's texts are often a record's own words, which are drawn bounded.
const drawn = (node: ReactNode) => boundedWords(node);

export function ActivityTimeline({
  items,
  empty = 'No activity recorded.',
  className,
}: ActivityTimelineProps) {
  if (items.length === 0) {
    return <p className={cn('py-6 text-center text-desktop-sm text-text-tertiary', className)}>{empty}</p>;
  }
  return (
    <ol data-slot="activity-timeline" className={cn('divide-y divide-border-subtle', className)}>
      {items.map((item) => (
        <li key={item.id} className="flex items-start gap-3 py-2 text-desktop-sm">
          <span className="shrink-0 font-medium text-text-primary">{drawn(item.actor)}</span>
          <div className="min-w-0 flex-1">
            <p className="text-text-secondary">{drawn(item.action)}</p>
            {item.detail && <p className="text-desktop-xs text-text-tertiary">{drawn(item.detail)}</p>}
          </div>
          <span className="cv-text-caption shrink-0 text-text-tertiary">{item.time}</span>
        </li>
      ))}
    </ol>
  );
}
