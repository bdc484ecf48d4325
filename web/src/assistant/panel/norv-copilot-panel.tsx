'use client';

import { Suspense, useEffect, useState } from 'react';
import { usePathname, useSearchParams } from 'next/navigation';
import { useShallow } from 'zustand/react/shallow';
import { useSelectionStore } from '@/client-core';
import { aiSettingsClient } from '../ai-settings-client';
import { newThread } from '../ai-threads';
import { useCopilotUiStore, type AssistantMode } from '../copilot-ui-store';
import { useAiContext } from '../norv-ai-context';
import { buildBrisaSettingsHref } from '../settings-links';
import { useAiStore } from '../use-ai-store';
import { useBrisaInteraction } from '../use-brisa-interaction';
import { CopilotGuidePicker, type GuideRunProgress } from './copilot-guide-picker';
import { projectAgentTranscript } from '../agent-transcript';
import type { AssistantMessage } from '../ai-threads';
import { CopilotPanel } from './copilot-panel';
import { CopilotPlanPreview } from './copilot-plan-preview';
import {
  guideSupport,
  healthSummary,
  isPanelBlocked,
  isReadinessPending,
  localStatusFailure,
  MODES,
  planningEstimate,
  providerSummary,
  residencyOf,
  resolvePostureOption,
  runEstimate,
  runNoticeText,
} from './panel-model';
import {
  readAiConfig,
  readGuidePlaybooks,
  useLocalModelStatus,
  useMountRead,
  useRetryableMountRead,
} from './panel-reads';

/** This product's assistant panel: its reads, the modes they allow, and the store actions behind each control. */
export function NorvCopilotPanel({ onClose }: { onClose: () => void }) {
  // The query is read below a boundary of its own, as a page reading it must be.
  return (
    <Suspense fallback={null}>
      <NorvCopilotPanelBody onClose={onClose} />
    </Suspense>
  );
}

function NorvCopilotPanelBody({ onClose }: { onClose: () => void }) {
  const pathname = usePathname() || '/';
  const query = useSearchParams()?.toString() ?? '';
  // The return target keeps the screen's query: "/alert?alertId=…" without it names no alert.
  const settingsHref = buildBrisaSettingsHref(query ? `${pathname}?${query}` : pathname);
  const [config, retryConfig] = useRetryableMountRead(readAiConfig);
  const playbooks = useMountRead(readGuidePlaybooks);
  const localModel = useLocalModelStatus();
  const interaction = useBrisaInteraction(aiSettingsClient, 'norv');
  const context = useAiContext();
  const ai = useAiStore(
    useShallow((state) => ({
      threads: state.threads,
      activeThreadId: state.activeThreadId,
      streaming: state.streaming,
      stalled: state.stalled,
      planning: state.planning,
      planPreview: state.planPreview,
      pendingPlan: state.pendingPlan,
      backgroundNotice: state.backgroundNotice,
    })),
  );
  const {
    open: isOpen,
    seed,
    draft,
    setDraft,
  } = useCopilotUiStore(
    useShallow((state) => ({
      open: state.open,
      seed: state.seed,
      draft: state.draft,
      setDraft: state.setDraft,
    })),
  );
  const [pendingPrompt, setPendingPrompt] = useState<string | null>(null);
  const [guideRun, setGuideRun] = useState<GuideRunStart | null>(null);
  const [editedPlan, setEditedPlan] = useState<{ source: string[] | null; steps: string[] }>({
    source: null,
    steps: [],
  });
  const [focusKey, setFocusKey] = useState(0);
  const [wasOpen, setWasOpen] = useState(isOpen);
  if (wasOpen !== isOpen) {
    setWasOpen(isOpen);
    if (isOpen) setFocusKey((key) => key + 1);
  }
  if (editedPlan.source !== ai.pendingPlan)
    setEditedPlan({ source: ai.pendingPlan, steps: ai.pendingPlan ?? [] });

  const store = useAiStore.getState();
  const thread = ai.threads[ai.activeThreadId] ?? newThread(0);
  const mode = thread.mode;

  // A seed sets the mode and the prompt, drops any plan, and shows the conversation.
  const [seenSeed, setSeenSeed] = useState(seed);
  if (seenSeed !== seed) {
    setSeenSeed(seed);
    if (seed) {
      setPendingPrompt(null);
      setFocusKey((key) => key + 1);
    }
  }
  useEffect(() => {
    if (!seed) return;
    const { setMode, clearPlan } = useAiStore.getState();
    setMode(seed.mode);
    clearPlan();
    useCopilotUiStore.getState().setDraft(seed.prompt);
    useCopilotUiStore.getState().consumeSeed();
  }, [seed]);

  const agentCapability = config.state === 'ok' ? config.data.agentCapability : undefined;
  const agentMode = config.state === 'ok' ? config.data.agentMode : undefined;
  const provider = config.state === 'ok' ? providerSummary(config.data) : undefined;
  const isLocal = provider === undefined || provider.isLocal;
  const blocked = isPanelBlocked(config, localModel.available);
  const localFailure = localStatusFailure(config, localModel.status);
  const guide = guideSupport(playbooks);
  const options = MODES.map((spec) =>
    resolvePostureOption(spec.id, {
      support: { guide },
      verdicts: interaction,
      blocked,
      isReadinessPending: isReadinessPending(config, localModel.status),
      localStatusFailure:
        localFailure === undefined ? undefined : { reason: localFailure, onRetry: localModel.retry },
      agentCapability,
      agentMode,
      settingsHref,
    }),
  );
  const option = options.find((candidate) => candidate.id === mode) ?? options[0]!;
  const policy = interaction.policy;

  const send = () => {
    const text = draft.trim();
    if (text === '' || !option.available || ai.streaming) return;
    setDraft('');
    const composed = context.compose();
    if (mode === 'run') {
      setPendingPrompt(text);
      void store.submitPlan(text, composed);
    } else {
      void store.submit(text, composed);
    }
  };

  const runPlan = (background: boolean) => {
    if (pendingPrompt === null) return;
    const prompt = pendingPrompt;
    setPendingPrompt(null);
    const options = { approvedPlan: editedPlan.steps };
    if (background) void store.submitAgentBackground(prompt, context.compose(), options);
    else void store.submitAgent(prompt, context.compose(), options);
  };

  const cancelPlan = () => {
    if (pendingPrompt !== null) setDraft(pendingPrompt);
    setPendingPrompt(null);
    store.clearPlan();
  };

  const isGuided =
    !blocked &&
    agentCapability?.capable !== false &&
    agentMode?.agentModeAvailable !== false &&
    interaction.run?.admitted !== false &&
    interaction.run?.band !== 'engine-only';

  let bottomSlot = null;
  if (mode === 'guide' && playbooks.state === 'ok' && playbooks.data.playbooks.length > 0) {
    bottomSlot = (
      <CopilotGuidePicker
        playbooks={playbooks.data.playbooks}
        isGuided={isGuided}
        streaming={ai.streaming}
        run={guideRunProgress(guideRun, thread, ai.streaming)}
        onRun={(book, approvedPlan) => {
          setGuideRun({ playbookId: book.id, threadId: thread.id, after: thread.messages.length });
          void store.submitAgent(
            `Run the “${book.title}” playbook on the monitoring context in view.`,
            context.compose(),
            { approvedPlan },
          );
        }}
      />
    );
  } else if (mode === 'run' && pendingPrompt !== null) {
    const tag = provider?.model;
    bottomSlot = (
      <CopilotPlanPreview
        planning={ai.planning}
        planPreview={ai.planPreview}
        planningEstimate={planningEstimate(isLocal, tag)}
        steps={editedPlan.steps}
        onStepsChange={(steps) => setEditedPlan({ source: ai.pendingPlan, steps })}
        estimate={(count) => runEstimate(count, isLocal, tag)}
        toolsAllowed={agentMode?.toolsAllowed !== false}
        autonomyReason={agentMode?.reason}
        onRun={() => runPlan(false)}
        onRunBackground={() => runPlan(true)}
        onCancel={cancelPlan}
      />
    );
  }

  const handleSetMode = (next: AssistantMode) => {
    setPendingPrompt(null);
    store.clearPlan();
    store.setMode(next);
  };

  return (
    <CopilotPanel
      thread={thread}
      threads={Object.values(ai.threads)}
      streaming={ai.streaming}
      stalled={ai.stalled}
      options={options}
      approval={{
        label: policy?.label ?? agentMode?.approvalLabel ?? 'Advisory',
        managedByOrg: policy?.managedByOrg === true,
        reason: policy?.reason,
      }}
      provider={{
        id: provider?.id,
        residency: residencyOf(config),
        healthSummary: healthSummary(agentCapability),
        failure: config.state === 'failed' ? { reason: config.error, onRetry: retryConfig } : undefined,
      }}
      degraded={agentCapability?.degraded === true}
      settingsHref={settingsHref}
      context={{
        interfaceId: context.ambient.workspace?.pinnedInterfaceId,
        pane: context.pane,
        pins: context.pins,
      }}
      runNotice={ai.backgroundNotice ? runNoticeText(ai.backgroundNotice.status) : undefined}
      bottomSlot={bottomSlot}
      isRunPending={pendingPrompt !== null}
      draft={draft}
      onDraftChange={setDraft}
      onSend={send}
      onStop={() => store.stop()}
      onSetMode={handleSetMode}
      onDismissRunNotice={() => store.dismissBackgroundNotice()}
      onRemovePin={(id) => useSelectionStore.getState().removePin(id)}
      onNewThread={() => store.createThread()}
      onSwitchThread={(id) => store.switchThread(id)}
      onArchive={(id) => store.archiveThread(id)}
      onUnarchive={(id) => store.unarchiveThread(id)}
      onClearCurrent={() => store.clearCurrent()}
      onClose={onClose}
      openCount={focusKey}
    />
  );
}

interface GuideRunStart {
  playbookId: string;
  threadId: string;
  /** How many messages the thread held when the run started; its answer comes after. */
  after: number;
}

// The steps the guided run has reported, read from its answer in the thread it started in.
function guideRunProgress(
  start: GuideRunStart | null,
  thread: { id: string; messages: readonly AssistantMessage[] },
  isStreaming: boolean,
): (GuideRunProgress & { playbookId: string }) | null {
  if (!start || start.threadId !== thread.id) return null;
  const answer = thread.messages.slice(start.after).findLast((message) => message.role === 'assistant');
  const steps = answer?.steps?.length ? projectAgentTranscript(answer.steps).steps : [];
  return { playbookId: start.playbookId, steps, isRunning: isStreaming };
}
