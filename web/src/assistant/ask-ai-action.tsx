'use client';

import { MessageSquare, Sparkles, Stethoscope } from 'lucide-react';
import type { MouseEvent, ReactNode } from 'react';
import { useSelectionStore } from '@/client-core';
import { cn, displayText } from '@/design-system';
import { useCopilotUiStore, type AssistantMode } from './copilot-ui-store';
import { nounForKind } from './item-kinds';

export interface AskAiItem {
  id: string;
  kind: string;
  summary: string;
  fullPayload: unknown;
}

export type AskAiVariant = 'menuitem' | 'chip';

export interface AskAiActionProps extends AskAiItem {
  variant?: AskAiVariant;
  className?: string;
}

export interface AskAiHandlers {
  ask: () => void;
  explain: () => void;
  triage: () => void;
}

/** Pins the item and opens the assistant, with a prepared prompt for explain and triage. */
export function askAiHandlers(item: AskAiItem): AskAiHandlers {
  const pin = () =>
    useSelectionStore.getState().addPin({
      id: item.id,
      kind: item.kind,
      summary: item.summary,
      fullPayload: item.fullPayload,
    });
  const seeded = (verb: string, mode: AssistantMode) => () => {
    pin();
    useCopilotUiStore
      .getState()
      .openWithSeed({ prompt: `${verb} this ${nounForKind(item.kind)}: ${displayText(item.summary)}`, mode });
  };
  return {
    ask: () => {
      pin();
      useCopilotUiStore.getState().openCopilot();
    },
    explain: seeded('Explain', 'explain'),
    triage: seeded('Triage', 'run'),
  };
}

interface ActionButtonProps {
  title: string;
  label?: string;
  icon: ReactNode;
  onPress: () => void;
  className?: string;
  children: ReactNode;
}

function ActionButton({ title, label, icon, onPress, className, children }: ActionButtonProps) {
  return (
    <button
      type="button"
      title={title}
      aria-label={label}
      onClick={(event: MouseEvent) => {
        // The item underneath has its own click; this one must not reach it.
        event.stopPropagation();
        onPress();
      }}
      className={cn(
        'inline-flex h-6 items-center gap-1 rounded-data border border-border-default px-2 text-desktop-xs text-text-secondary hover:bg-surface-elevated hover:text-text-primary focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none',
        className,
      )}
    >
      {icon}
      {children}
    </button>
  );
}

export interface AskAiActionsProps {
  variant?: AskAiVariant;
  className?: string;
  ask: AskAiItem;
  groupActions: AskAiHandlers;
}

export function AskAiActions({
  variant = 'menuitem',
  className,
  ask: item,
  groupActions,
}: AskAiActionsProps) {
  const noun = nounForKind(item.kind);
  if (variant === 'chip') {
    return (
      <ActionButton
        title="Ask AI about this"
        label={`Ask AI about ${displayText(item.summary)}`}
        icon={<Sparkles aria-hidden size={12} />}
        onPress={groupActions.ask}
        className={cn('opacity-0 group-hover:opacity-100 focus-visible:opacity-100', className)}
      >
        Ask
      </ActionButton>
    );
  }
  return (
    <div role="group" aria-label="Ask AI" className={cn('inline-flex items-center gap-1', className)}>
      <ActionButton
        title={`Ask AI about ${displayText(item.summary)}`}
        icon={<MessageSquare aria-hidden size={12} />}
        onPress={groupActions.ask}
      >
        Ask
      </ActionButton>
      <ActionButton
        title={`Explain this ${noun}`}
        icon={<Sparkles aria-hidden size={12} />}
        onPress={groupActions.explain}
      >
        Explain
      </ActionButton>
      <ActionButton
        title={`Triage this ${noun}`}
        icon={<Stethoscope aria-hidden size={12} />}
        onPress={groupActions.triage}
      >
        Triage
      </ActionButton>
    </div>
  );
}

/**
 * The assistant's entry point on an item: a hover chip, or ask, explain and triage
 * buttons. The chip shows while its row (marked with the `group` class) is hovered.
 */
export function AskAiAction({ variant = 'menuitem', className, ...item }: AskAiActionProps) {
  return (
    <AskAiActions variant={variant} className={className} ask={item} groupActions={askAiHandlers(item)} />
  );
}
