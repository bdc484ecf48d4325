'use client';

import { ArrowLeft, Plus } from 'lucide-react';
import { Button, Checkbox, cn, displayText } from '@/design-system';
import type { AssistantThread } from '../ai-threads';
import { formatAge, plural } from './panel-model';

export interface CopilotThreadsViewProps {
  threads: AssistantThread[];
  activeThreadId: string;
  showArchived: boolean;
  onShowArchivedChange: (show: boolean) => void;
  onBack: () => void;
  onNewThread: () => void;
  onSwitch: (id: string) => void;
  onArchive: (id: string) => void;
  onUnarchive: (id: string) => void;
  now: number;
}

export function CopilotThreadsView(props: CopilotThreadsViewProps) {
  const { threads, activeThreadId, showArchived, now } = props;
  const shown = [...threads]
    .filter((thread) => showArchived || !thread.archived)
    .sort((a, b) => b.updatedAt.localeCompare(a.updatedAt));
  return (
    <div data-testid="threads-view" className="flex min-h-0 flex-1 flex-col gap-2 p-3">
      <div className="flex items-center gap-2">
        <Button
          variant="ghost"
          size="sm"
          leftIcon={<ArrowLeft aria-hidden size={14} />}
          onClick={props.onBack}
        >
          Back
        </Button>
        <Button
          variant="secondary"
          size="sm"
          leftIcon={<Plus aria-hidden size={14} />}
          onClick={props.onNewThread}
        >
          New thread
        </Button>
        <Checkbox
          label="Show archived"
          checked={showArchived}
          onCheckedChange={(checked) => props.onShowArchivedChange(checked === true)}
          className="ml-auto"
        />
      </div>
      {shown.length === 0 ? (
        <p className="text-desktop-sm text-text-secondary">No conversations yet.</p>
      ) : (
        <ul
          aria-label="Conversations"
          className="flex min-h-0 flex-col divide-y divide-border-subtle overflow-y-auto"
        >
          {shown.map((thread) => (
            <li
              key={thread.id}
              className={cn('flex items-center gap-2 py-1.5', thread.archived && 'opacity-60')}
            >
              <button
                type="button"
                onClick={() => props.onSwitch(thread.id)}
                className="flex min-w-0 flex-1 flex-col text-left focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none"
              >
                <span className="truncate text-desktop-sm text-text-primary">
                  {thread.id === activeThreadId
                    ? `● ${displayText(thread.title)}`
                    : displayText(thread.title)}
                </span>
                <span className="text-desktop-xs text-text-tertiary">
                  {`${plural(thread.messages.length, ' message', ' messages')} · ${formatAge(thread.updatedAt, now)}`}
                </span>
              </button>
              <Button
                variant="ghost"
                size="sm"
                onClick={() => (thread.archived ? props.onUnarchive(thread.id) : props.onArchive(thread.id))}
              >
                {thread.archived ? 'Unarchive' : 'Archive'}
              </Button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
