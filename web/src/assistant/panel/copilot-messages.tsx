'use client';

import { memo, startTransition, useEffect, useMemo, useRef, useState } from 'react';
import { projectAgentTranscript, type ProjectedTranscript } from '../agent-transcript';
import type { AssistantMessage } from '../ai-threads';
import { CopilotResultCards, CopilotStepTimeline, type RunOutcome } from './copilot-results';
import { plural } from './panel-model';
import { ReplyText } from './reply-text';
import { BridgeTextBlock, displayText } from '@/design-system';

/** What the panel shows of one thread message. */
export interface MessageDisplay {
  id: string;
  role: 'user' | 'assistant';
  content: string;
  tokensUsed?: number;
  error?: string;
  transcript?: ProjectedTranscript;
  runStatus?: RunOutcome;
  plan?: string[];
  background?: boolean;
}

function outcomeOf(status: string | undefined): RunOutcome | undefined {
  if (status === undefined) return undefined;
  if (status === 'Success') return 'completed';
  return status === 'MaxIterations' ? 'max-steps' : 'failed';
}

export function toMessageDisplay(message: AssistantMessage): MessageDisplay {
  return {
    id: message.id,
    role: message.role === 'user' ? 'user' : 'assistant',
    content: message.content,
    tokensUsed: message.tokensUsed,
    error: message.error,
    transcript: message.steps && message.steps.length > 0 ? projectAgentTranscript(message.steps) : undefined,
    runStatus: outcomeOf(message.runStatus),
    plan: message.approvedPlan,
    background: message.background,
  };
}

// Messages off screen are not laid out until they scroll near (content-visibility),
// so a long thread opens quickly. Text only: answers, plans, tool summaries and errors are never read as markup.
const MessageItem = memo(function MessageItem({ message }: { message: AssistantMessage }) {
  const display = useMemo(() => toMessageDisplay(message), [message]);
  if (display.error !== undefined) {
    return (
      <li
        role="alert"
        className="rounded-data bg-status-error/10 px-3 py-2 text-desktop-sm text-status-error"
      >
        {`Error: ${displayText(display.error)}`}
      </li>
    );
  }
  if (display.role === 'user') {
    return (
      <li className="ml-8 rounded-data bg-accent-current/10 px-3 py-2 text-desktop-sm whitespace-pre-wrap text-text-primary [contain-intrinsic-size:auto_40px] [content-visibility:auto]">
        <BridgeTextBlock text={display.content} />
      </li>
    );
  }
  const transcript = display.transcript;
  return (
    <li className="flex flex-col gap-1 text-desktop-sm text-text-primary [contain-intrinsic-size:auto_120px] [content-visibility:auto]">
      <span className="text-desktop-xs font-semibold text-accent-current">Brisa</span>
      {display.background && (
        <p className="text-desktop-xs text-text-secondary" data-testid="running-in-background">
          Running in background — you can keep working
        </p>
      )}
      {display.plan && display.plan.length > 0 && (
        <div className="rounded-data border border-border-subtle p-2 text-desktop-xs">
          <p className="font-medium">{`Plan (${plural(display.plan.length, ' step', ' steps')})`}</p>
          <ol className="ml-4 list-decimal text-text-secondary">
            {display.plan.map((step, index) => (
              <li key={index}>{displayText(step)}</li>
            ))}
          </ol>
        </div>
      )}
      {transcript && <CopilotStepTimeline steps={transcript.steps} outcome={display.runStatus} />}
      {transcript && (
        <CopilotResultCards
          artifacts={transcript.artifacts}
          evidence={transcript.evidence}
          verification={transcript.verification}
        />
      )}
      {display.content !== '' && <ReplyText text={display.content} />}
      {display.tokensUsed !== undefined && (
        <span className="text-desktop-xs text-text-tertiary">{`${display.tokensUsed} tokens`}</span>
      )}
    </li>
  );
});

export interface CopilotMessagesProps {
  messages: AssistantMessage[];
  streaming: boolean;
}

/** How many of the newest messages a long thread shows in its first paint. */
const FIRST_PAINT_MESSAGES = 40;

export function CopilotMessages({ messages, streaming }: CopilotMessagesProps) {
  const endRef = useRef<HTMLDivElement>(null);
  // A long thread paints its newest messages first and mounts the older ones in an
  // interruptible render right after, so opening the pane never blocks the page for long.
  const [isWhole, setIsWhole] = useState(messages.length <= FIRST_PAINT_MESSAGES);
  useEffect(() => {
    if (!isWhole) startTransition(() => setIsWhole(true));
  }, [isWhole]);
  const shown = isWhole ? messages : messages.slice(-FIRST_PAINT_MESSAGES);
  const count = messages.length;
  useEffect(() => {
    endRef.current?.scrollIntoView?.({ behavior: 'smooth', block: 'end' });
  }, [count, streaming, isWhole]);
  const last = messages[messages.length - 1];
  return (
    <div className="flex flex-col gap-3">
      <ol aria-label="Conversation" className="flex flex-col gap-3">
        {shown.map((message) => (
          <MessageItem key={message.id} message={message} />
        ))}
      </ol>
      {streaming && last?.role !== 'assistant' && (
        <p role="status" className="text-desktop-xs text-text-secondary">
          Thinking…
        </p>
      )}
      <div ref={endRef} />
    </div>
  );
}
