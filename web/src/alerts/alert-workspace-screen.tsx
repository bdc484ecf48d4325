'use client';

import { useRouter, useSearchParams } from 'next/navigation';
import { useCallback, useEffect, useMemo, useState } from 'react';
import { useSelectionStore, useSha256Hex, type TextBound } from '@/client-core';
import { asSentence, cn, displayText, EmptyState, ErrorState, PropertyGrid } from '@/design-system';
import {
  ALERTS_PANE_KEY,
  syntheticContext,
  workspacePaneSelection,
  workspacePayload,
  type SelectedField,
} from './assistant-context';
import { EvidenceTab } from './evidence-tab';
import { TextPromptModal } from './text-prompt-modal';
import { useAlertWorkspace, type PromptKind } from './use-alert-workspace';
import { useBackspaceBack } from './use-backspace-back';
import { WorkspaceHeader } from './workspace-header';
import { ActivityTab, listCount, OccurrencesTab } from './workspace-tabs';

type Tab = 'evidence' | 'occurrences' | 'activity';

const joined = (...parts: (string | null | undefined)[]) =>
  parts.filter(Boolean).join(' · ') || 'Not reported';

function NotFound({ onBack }: { onBack: () => void }) {
  return (
    <EmptyState
      title="Alert not found"
      description="The Alert may be outside the retained history window or the link may be stale."
      action={{ label: 'Back to Alerts', onClick: onBack }}
    />
  );
}

/** The "/alert" route: the case named by "alertId", else "id". */
export function AlertWorkspaceScreen() {
  const params = useSearchParams();
  const router = useRouter();
  const id = params.get('alertId') || params.get('id');
  if (!id) return <NotFound onBack={() => router.push('/alerts')} />;
  return <AlertWorkspace key={id} caseId={id} />;
}

const PROMPTS: Record<PromptKind, { title: string; submit: string; bound: TextBound }> = {
  note: { title: 'Add note', submit: 'Add note', bound: { carrier: 'body', what: 'Notes', to: 'add it' } },
  silence: {
    title: 'Silence',
    submit: 'Silence for one hour',
    bound: { carrier: 'body', what: 'Reasons', to: 'silence the alert' },
  },
  resolve: {
    title: 'Resolve',
    submit: 'Resolve',
    bound: { carrier: 'body', what: 'Resolutions', to: 'resolve the alert' },
  },
};

function AlertWorkspace({ caseId }: { caseId: string }) {
  const router = useRouter();
  const workspace = useAlertWorkspace(caseId);
  const { detail, currentOccurrence, evidence } = workspace;
  const [tab, setTab] = useState<Tab>('evidence');
  const [selectedField, setSelectedField] = useState<SelectedField | null>(null);
  // The queue, not the page before: after a reload or from a copied link the history
  // may hold something else. The queue restores its stored view state by itself.
  const handleBack = useCallback(() => router.push('/alerts'), [router]);
  useBackspaceBack(handleBack);

  const finding = detail?.findings[0];
  const synthetic = detail && currentOccurrence ? syntheticContext(detail, currentOccurrence) : null;
  const digest = useSha256Hex(synthetic);
  const payload = useMemo(
    () =>
      detail && currentOccurrence
        ? workspacePayload({ detail, occurrence: currentOccurrence, evidence, selectedField })
        : undefined,
    [detail, currentOccurrence, evidence, selectedField],
  );

  useEffect(() => {
    if (!detail || !currentOccurrence || !detail.findings[0]) return;
    const store = useSelectionStore.getState();
    store.clearPaneSelection(ALERTS_PANE_KEY);
    store.setPaneSelection(
      ALERTS_PANE_KEY,
      workspacePaneSelection(
        detail,
        currentOccurrence,
        synthetic && digest ? { content: synthetic, digest } : null,
      ),
    );
  }, [detail, currentOccurrence, synthetic, digest]);
  useEffect(() => () => useSelectionStore.getState().clearPaneSelection(ALERTS_PANE_KEY), []);

  // A field chosen in one occurrence means nothing in another.
  const occurrenceId = currentOccurrence?.id;
  const [fieldOccurrence, setFieldOccurrence] = useState(occurrenceId);
  if (fieldOccurrence !== occurrenceId) {
    setFieldOccurrence(occurrenceId);
    setSelectedField(null);
  }

  if (workspace.isLoading) {
    return <p className="px-6 py-8 text-desktop-sm text-text-secondary">Loading Alert…</p>;
  }
  if (!detail && workspace.caseError) {
    return (
      <ErrorState
        title="Alert unavailable"
        description={`${asSentence(workspace.caseError)} Check that the Bridge is running, then retry.`}
        retryLabel="Retry"
        onRetry={workspace.reload}
      />
    );
  }
  if (!detail) return <NotFound onBack={() => router.push('/alerts')} />;

  const { alert } = detail;
  const prompt = workspace.prompt;
  const promptLabel =
    prompt?.kind === 'silence'
      ? `Silence this exact fingerprint on ${displayText(alert.interfaceName ?? '')} for one hour. Reason:`
      : prompt?.kind === 'resolve'
        ? 'Resolution note'
        : 'Add an operator note';

  return (
    <div data-testid="alert-workspace" className="flex flex-col gap-4 px-6 py-5">
      <WorkspaceHeader
        detail={detail}
        payload={payload}
        isBusy={workspace.isBusy}
        busyAction={workspace.busyAction}
        actionError={workspace.actionError}
        onBack={handleBack}
        onAcknowledge={workspace.acknowledge}
        onToggleInvestigating={workspace.toggleInvestigating}
        onToggleAssignment={workspace.toggleAssignment}
        onPrompt={workspace.openPrompt}
      />
      <PropertyGrid
        columns={3}
        items={[
          { label: 'Facility', value: alert.facilityName || 'Not reported' },
          { label: 'Interface', value: alert.interfaceName || 'Not reported' },
          { label: 'Channel / transport', value: joined(alert.channelName, currentOccurrence?.transport) },
          {
            label: 'Sending system',
            value: joined(currentOccurrence?.sendingApplication, currentOccurrence?.sendingFacility),
          },
          {
            label: 'Receiving system',
            value: joined(currentOccurrence?.receivingApplication, currentOccurrence?.receivingFacility),
          },
          {
            label: 'Standard / traffic',
            value: joined(
              currentOccurrence?.standard,
              currentOccurrence?.standardVersion,
              currentOccurrence?.messageType,
            ),
          },
        ]}
      />
      <div role="tablist" aria-label="Alert sections" className="flex gap-1 border-b border-border-subtle">
        {(['evidence', 'occurrences', 'activity'] as const).map((name) => (
          <button
            key={name}
            type="button"
            role="tab"
            aria-selected={tab === name}
            onClick={() => setTab(name)}
            className={cn(
              '-mb-px border-b-2 px-3 py-2 text-desktop-sm focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none',
              tab === name
                ? 'border-accent-current text-text-primary'
                : 'border-transparent text-text-secondary',
            )}
          >
            {name.charAt(0).toUpperCase() + name.slice(1)}
            {name === 'occurrences' ? listCount(workspace.occurrences) : ''}
          </button>
        ))}
      </div>
      <div role="tabpanel" className="flex flex-col gap-2">
        {tab === 'evidence' && (
          <EvidenceTab
            finding={finding}
            occurrence={currentOccurrence}
            evidence={evidence}
            isEvidenceLoading={workspace.isEvidenceLoading}
            evidenceError={workspace.evidenceError}
            onRetryEvidence={workspace.retryEvidence}
            isBusy={workspace.isBusy}
            revealError={workspace.revealError}
            selectedField={selectedField}
            onSelectField={setSelectedField}
            onReveal={workspace.reveal}
          />
        )}
        {tab === 'occurrences' && (
          <OccurrencesTab
            list={workspace.occurrences}
            currentId={currentOccurrence?.id}
            onChoose={(chosen) => {
              workspace.chooseOccurrence(chosen);
              setTab('evidence');
            }}
            onRetry={workspace.retryOccurrences}
          />
        )}
        {tab === 'activity' && <ActivityTab list={workspace.activity} onRetry={workspace.retryActivity} />}
      </div>
      <TextPromptModal
        open={prompt !== null}
        title={prompt ? PROMPTS[prompt.kind].title : ''}
        label={promptLabel}
        initialText={prompt?.text ?? ''}
        error={prompt?.error}
        submitLabel={prompt ? PROMPTS[prompt.kind].submit : 'OK'}
        bound={PROMPTS[prompt?.kind ?? 'note'].bound}
        onClose={workspace.closePrompt}
      />
    </div>
  );
}
