'use client';

import { useEffect, useRef, useState, type ReactNode } from 'react';
import Link from 'next/link';
import { AlertTriangle, Eraser, List, Plus, Settings, Square, X } from 'lucide-react';
import { cn, StatusDot, displayText } from '@/design-system';
import type { ContextPane, ContextPin } from '../ai-context';
import type { AssistantThread } from '../ai-threads';
import type { AssistantMode } from '../copilot-ui-store';
import { CopilotComposer } from './copilot-composer';
import { CopilotMessages } from './copilot-messages';
import { CopilotModePicker } from './copilot-mode-picker';
import {
  CopilotContextPill,
  CopilotPinRow,
  CopilotProviderBadge,
  CopilotUnavailableNotice,
} from './copilot-parts';
import { CopilotThreadsView } from './copilot-threads-view';
import { modeSpec, type PostureOption, type Residency } from './panel-model';

const DEGRADED =
  'Agent planning force-enabled below the recommended model capability — slow or unreliable runs possible. Configured in Settings → AI.';

export interface CopilotPanelProps {
  thread: AssistantThread;
  threads: AssistantThread[];
  streaming: boolean;
  /** The stream in progress has sent nothing for the read time limit. */
  stalled: boolean;
  options: PostureOption[];
  approval: { label: string; managedByOrg: boolean; reason?: string };
  provider: {
    id?: string;
    residency?: Residency;
    healthSummary?: string;
    failure?: { reason: string; onRetry: () => void };
  };
  degraded: boolean;
  settingsHref: string;
  context: { interfaceId?: string; pane?: ContextPane; pins: ContextPin[] };
  runNotice?: string;
  /** The guide picker or the plan preview, when the mode shows one in place of the composer. */
  bottomSlot?: ReactNode;
  isRunPending: boolean;
  draft: string;
  onDraftChange: (text: string) => void;
  onSend: () => void;
  /** Stops the answer or run in progress. */
  onStop: () => void;
  onSetMode: (mode: AssistantMode) => void;
  onDismissRunNotice: () => void;
  onRemovePin: (id: string) => void;
  onNewThread: () => void;
  onSwitchThread: (id: string) => void;
  onArchive: (id: string) => void;
  onUnarchive: (id: string) => void;
  onClearCurrent: () => void;
  onClose: () => void;
  /** Changes whenever the panel is opened, so focus moves into it. */
  openCount: number;
}

function IconLink({ label, href, children }: { label: string; href: string; children: ReactNode }) {
  return (
    <Link
      href={href}
      aria-label={label}
      title={label}
      className="rounded p-1 text-text-secondary hover:text-text-primary focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none"
    >
      {children}
    </Link>
  );
}

function IconButton({
  label,
  onClick,
  children,
}: {
  label: string;
  onClick: () => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      onClick={onClick}
      className="rounded p-1 text-text-secondary hover:text-text-primary focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none"
    >
      {children}
    </button>
  );
}

export const STREAM_STALLED_TEXT = 'The reply has stalled: nothing has come from the Bridge for a while.';

/**
 * Above the composer while an answer or run streams: Stop at all times, and a word when
 * the stream has gone quiet, so a half-sent reply never passes for a finished one.
 */
function CopilotStreamBar({
  streaming,
  stalled,
  onStop,
}: {
  streaming: boolean;
  stalled: boolean;
  onStop: () => void;
}) {
  return (
    <div className="mb-2 flex items-center gap-2 text-desktop-xs">
      {stalled && (
        <p role="status" className="flex-1 text-status-warning">
          {STREAM_STALLED_TEXT}
        </p>
      )}
      {streaming && (
        <button
          type="button"
          onClick={onStop}
          className="ml-auto flex items-center gap-1 rounded-data border border-border-default px-2 py-0.5 text-text-primary hover:bg-surface-overlay focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none"
        >
          <Square aria-hidden size={10} />
          Stop
        </button>
      )}
    </div>
  );
}

/** The assistant's conversation view and its threads view, inside the right pane. */
export function CopilotPanel(props: CopilotPanelProps) {
  const { thread, streaming, options, draft } = props;
  const [view, setView] = useState<'conversation' | 'threads'>('conversation');
  // Opening the pane or a seed always shows the conversation.
  const [seenOpenCount, setSeenOpenCount] = useState(props.openCount);
  if (seenOpenCount !== props.openCount) {
    setSeenOpenCount(props.openCount);
    setView('conversation');
  }
  const [showArchived, setShowArchived] = useState(false);
  // Ages in the threads view count from the moment it was opened.
  const [threadsOpenedAt, setThreadsOpenedAt] = useState(0);
  const [isMenuOpen, setIsMenuOpen] = useState(false);
  const rootRef = useRef<HTMLDivElement>(null);
  const composerRef = useRef<HTMLTextAreaElement>(null);
  const pickerRef = useRef<HTMLButtonElement>(null);
  const noticeLinkRef = useRef<HTMLAnchorElement>(null);

  const mode = thread.mode;
  const option = options.find((candidate) => candidate.id === mode) ?? options[0]!;
  const spec = modeSpec(mode);
  const isEmpty = thread.messages.length === 0;
  const showChips = option.available && !props.isRunPending && !props.bottomSlot && isEmpty;

  // Opening the pane, and every change of view, puts focus on the view's first control.
  const focusView = () => {
    const root = rootRef.current;
    if (!root) return;
    if (view === 'threads') {
      root.querySelector<HTMLElement>('[data-testid="threads-view"] button')?.focus();
      return;
    }
    if (!option.available) {
      (
        noticeLinkRef.current ?? root.querySelector<HTMLElement>('[data-testid="unavailable-notice"]')
      )?.focus();
      return;
    }
    if (props.bottomSlot) {
      root
        .querySelector<HTMLElement>('[data-slot="bottom-slot"] button, [data-slot="bottom-slot"] textarea')
        ?.focus();
      return;
    }
    composerRef.current?.focus();
  };
  const focusRef = useRef(focusView);
  useEffect(() => {
    focusRef.current = focusView;
  });
  // The pane is mounted while closed too, so nothing takes focus before it is first opened.
  const hasFocused = useRef(false);
  useEffect(() => {
    if (props.openCount === 0 && !hasFocused.current) {
      hasFocused.current = true;
      return;
    }
    hasFocused.current = true;
    focusRef.current();
  }, [props.openCount, view]);

  const handleSelectMode = (next: AssistantMode) => {
    setIsMenuOpen(false);
    props.onSetMode(next);
    pickerRef.current?.focus();
  };

  if (view === 'threads') {
    return (
      <div ref={rootRef} className="flex h-full min-h-0 flex-col">
        <CopilotThreadsView
          threads={props.threads}
          activeThreadId={thread.id}
          showArchived={showArchived}
          onShowArchivedChange={setShowArchived}
          onBack={() => setView('conversation')}
          onNewThread={() => {
            props.onNewThread();
            setView('conversation');
          }}
          onSwitch={(id) => {
            props.onSwitchThread(id);
            setView('conversation');
          }}
          onArchive={props.onArchive}
          onUnarchive={props.onUnarchive}
          now={threadsOpenedAt}
        />
      </div>
    );
  }

  return (
    <div ref={rootRef} data-testid="copilot-panel" className="flex h-full min-h-0 flex-col">
      <header className="flex items-center gap-2 border-b border-border-subtle px-3 py-2">
        <div className="relative">
          {/* eslint-disable-next-line @next/next/no-img-element */}
          <img src="/brisa/norv-brisa-solid.png" alt="" width={24} height={24} className="rounded" />
          <StatusDot
            status={option.available ? 'healthy' : 'degraded'}
            className="absolute -right-0.5 -bottom-0.5"
          />
        </div>
        <div className="min-w-0 flex-1">
          <p className="text-desktop-sm font-semibold text-text-primary">Brisa</p>
          <p className="truncate text-desktop-xs text-text-secondary">
            {thread.title === 'New thread' ? 'New conversation' : thread.title}
          </p>
        </div>
        {props.degraded && (
          <span role="img" aria-label={DEGRADED} title={DEGRADED} className="text-status-warning">
            <AlertTriangle aria-hidden size={14} />
          </span>
        )}
        <IconLink label="Open AI settings" href={props.settingsHref}>
          <Settings aria-hidden size={14} />
        </IconLink>
        <IconButton
          label="Show threads"
          onClick={() => {
            setThreadsOpenedAt(Date.now());
            setView('threads');
          }}
        >
          <List aria-hidden size={14} />
        </IconButton>
        <IconButton label="Start new thread" onClick={props.onNewThread}>
          <Plus aria-hidden size={14} />
        </IconButton>
        <IconButton label="Clear conversation" onClick={props.onClearCurrent}>
          <Eraser aria-hidden size={14} />
        </IconButton>
        <IconButton label="Close assistant" onClick={props.onClose}>
          <X aria-hidden size={14} />
        </IconButton>
      </header>
      <div className="flex flex-wrap items-center gap-2 px-3 pt-2">
        <CopilotModePicker
          ref={pickerRef}
          options={options}
          current={mode}
          isOpen={isMenuOpen}
          onOpenChange={setIsMenuOpen}
          onSelect={handleSelectMode}
        />
        <Link
          href={props.settingsHref}
          aria-label={`Approval policy: ${displayText(props.approval.label)}. Open AI settings.`}
          title={props.approval.reason && displayText(props.approval.reason)}
          className="inline-flex items-center gap-1 rounded-full bg-surface-raised px-2 py-0.5 text-desktop-xs text-text-secondary hover:text-text-primary"
        >
          {props.approval.label}
          {props.approval.managedByOrg && <span className="font-semibold">Org</span>}
        </Link>
        <CopilotProviderBadge
          providerId={props.provider.id}
          residency={props.provider.residency}
          healthSummary={props.provider.healthSummary}
          failure={props.provider.failure}
          settingsHref={props.settingsHref}
        />
      </div>
      {props.runNotice && (
        <div
          role="status"
          className="mx-3 mt-2 flex items-start gap-2 rounded-data bg-surface-raised p-2 text-desktop-xs text-text-primary"
        >
          <p className="flex-1">{props.runNotice}</p>
          <IconButton label="Dismiss notice" onClick={props.onDismissRunNotice}>
            <X aria-hidden size={12} />
          </IconButton>
        </div>
      )}
      <div className="flex flex-col gap-1 px-3 pt-2">
        <CopilotContextPill interfaceId={props.context.interfaceId} pane={props.context.pane} />
        <CopilotPinRow pins={props.context.pins} onRemove={props.onRemovePin} />
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto px-3 py-2">
        {isEmpty && option.available ? (
          <div className="flex flex-col items-center gap-2 py-6 text-center">
            {/* eslint-disable-next-line @next/next/no-img-element */}
            <img src="/brisa/norv-brisa-clear.png" alt="" width={48} height={48} />
            <p className="text-desktop-sm text-text-primary">{spec.emptyHint}</p>
            <p className="text-desktop-xs text-text-tertiary">
              Brisa can use the monitoring view, selected interface, and any alert or trace you have open.
            </p>
          </div>
        ) : (
          <CopilotMessages messages={thread.messages} streaming={streaming} />
        )}
        {showChips && spec.chips.length > 0 && (
          <div className="flex flex-wrap gap-1" aria-label="Suggested prompts" role="group">
            {spec.chips.map((chip) => (
              <button
                key={chip}
                type="button"
                onClick={() => {
                  props.onDraftChange(chip);
                  composerRef.current?.focus();
                }}
                className="rounded-full border border-border-subtle px-2 py-0.5 text-desktop-xs text-text-secondary hover:text-text-primary focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none"
              >
                {chip}
              </button>
            ))}
          </div>
        )}
      </div>
      <div className={cn('border-t border-border-subtle p-3')}>
        {(streaming || props.stalled) && (
          <CopilotStreamBar streaming={streaming} stalled={props.stalled} onStop={props.onStop} />
        )}
        {!option.available ? (
          <CopilotUnavailableNotice ref={noticeLinkRef} option={option} />
        ) : props.bottomSlot ? (
          <div data-slot="bottom-slot">{props.bottomSlot}</div>
        ) : (
          <CopilotComposer
            ref={composerRef}
            value={draft}
            onChange={props.onDraftChange}
            onSend={props.onSend}
            placeholder={spec.placeholder}
            disabled={streaming}
          />
        )}
      </div>
    </div>
  );
}
