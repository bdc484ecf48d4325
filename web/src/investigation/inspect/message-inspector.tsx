'use client';

import { FileSearch } from 'lucide-react';
import { useEffect, useMemo, useRef, useState } from 'react';
import { AskAiAction } from '@/assistant';
import {
  getInspectedMessage,
  useSelectionStore,
  useSha256Hex,
  type EnvelopeError,
  type ValidationFinding,
} from '@/client-core';
import { useDetailRouteId } from '@/frame';
import {
  Badge,
  EditorSurface,
  Ribbon,
  ToolScreen,
  ToolSection,
  cn,
  foldedString,
  displayText,
  BridgeTextBlock,
} from '@/design-system';
import { HL7MessageViewer } from '../hl7/hl7-message-viewer';
import { parseHL7Lines, type FieldAnnotation } from '../hl7/hl7-lines';

export const INSPECT_PANE = '/norv/inspect';

export interface InspectedMessage {
  rawMessage: string;
  interfaceId: string;
  interfaceName: string;
  timestamp: string;
  validationErrors: ValidationFinding[];
  suggestedFix?: string;
}

/** "OBX.5.1" names OBX field 5; a second part that is not a number names the whole segment. */
export function findingAnnotation(finding: ValidationFinding): FieldAnnotation {
  const [segment = '', second] = finding.location.split('.');
  const field = second !== undefined && /^\d+$/.test(second) ? Number(second) : undefined;
  const severity =
    finding.severity === 'warning' ? 'warning' : finding.severity === 'info' ? 'info' : 'error';
  return { segment, ...(field !== undefined ? { field } : {}), severity, message: finding.message };
}

function findingSegment(finding: ValidationFinding): string {
  return finding.location.split('.')[0] ?? '';
}

function localDateTime(iso: string): string {
  const time = Date.parse(iso);
  return Number.isFinite(time) ? new Date(time).toLocaleString() : '—';
}

const PILL: Record<string, 'danger' | 'warning' | 'info'> = {
  critical: 'danger',
  error: 'danger',
  warning: 'warning',
  info: 'info',
};

export function InspectCard() {
  return (
    <div className="p-desktop-md">
      <ToolSection
        title="Message Inspector"
        description="Open a message from Alerts, Traces, or Review Queue to inspect the routed payload, validation errors, and segment-level drift."
      />
    </div>
  );
}

export function InspectedMessageView({
  messageId,
  message,
}: {
  messageId: string;
  message: InspectedMessage;
}) {
  const [activeSegment, setActiveSegment] = useState<string | null>(null);
  const viewRef = useRef<HTMLDivElement>(null);
  const lines = useMemo(() => parseHL7Lines(message.rawMessage), [message.rawMessage]);
  const annotations = useMemo(
    () => message.validationErrors.map(findingAnnotation),
    [message.validationErrors],
  );
  const flagged = useMemo(
    () => new Set(message.validationErrors.map(findingSegment)),
    [message.validationErrors],
  );

  const jumpTo = (segment: string) => {
    setActiveSegment(segment);
    const target = viewRef.current?.querySelector(`[data-segment="${CSS.escape(segment)}"]`);
    target?.scrollIntoView?.({ behavior: 'smooth', block: 'center' });
  };

  const ask = activeSegment
    ? {
        id: `message:${messageId}:${activeSegment}`,
        kind: 'segment',
        summary: `Segment ${activeSegment} in ${message.interfaceName}`,
      }
    : {
        id: `message:${messageId}`,
        kind: 'message',
        summary: `Message ${messageId} from ${message.interfaceName}`,
      };
  return (
    <>
      <Ribbon
        icon={<FileSearch aria-hidden size={16} />}
        title="Message inspector"
        subtitle={`${message.interfaceName} · ${localDateTime(message.timestamp)}`}
        actions={
          <AskAiAction
            {...ask}
            fullPayload={{
              messageId,
              activeSegment,
              interfaceName: message.interfaceName,
              rawMessage: message.rawMessage,
            }}
          />
        }
      />
      <div className="grid min-h-0 flex-1 gap-4 overflow-auto p-desktop-md lg:grid-cols-[220px_minmax(0,1.5fr)_minmax(280px,0.9fr)]">
        <ToolSection
          title="Segment map"
          description="Navigate the HL7 structure quickly and jump the formatted view to any segment."
        >
          <nav aria-label="Segment map" className="flex flex-col gap-1">
            {lines.map((line) => {
              const isFlagged = flagged.has(line.segmentName);
              const isActive = activeSegment === line.segmentName;
              return (
                <button
                  key={line.lineNumber}
                  type="button"
                  aria-current={isActive || undefined}
                  data-flagged={isFlagged || undefined}
                  onClick={() => jumpTo(line.segmentName)}
                  className={cn(
                    'flex items-center justify-between rounded-data px-2 py-1 text-left font-mono text-desktop-sm hover:bg-surface-elevated',
                    isFlagged && 'bg-status-error/10 text-status-error',
                    isActive && 'bg-accent-current/20 text-text-primary ring-1 ring-accent-current',
                  )}
                >
                  {foldedString(line.segmentName)}
                  {isFlagged && (
                    <span aria-label="has findings" className="size-2 rounded-full bg-status-error" />
                  )}
                </button>
              );
            })}
          </nav>
        </ToolSection>
        <div ref={viewRef} className="min-w-0">
          <EditorSurface
            title="Formatted message"
            footer="Parsed message view with segment highlighting and validation markers."
          >
            <HL7MessageViewer
              message={message.rawMessage}
              annotations={annotations}
              readOnly
              showReferenceTool={false}
            />
          </EditorSurface>
        </div>
        <div className="flex min-w-0 flex-col gap-4">
          <ToolSection
            title={`Validation findings (${message.validationErrors.length})`}
            description="Field-level problems and rule hits detected for this inspected message."
          >
            {message.validationErrors.length === 0 ? (
              <p className="text-desktop-sm text-text-secondary">
                No validation errors were detected for this message.
              </p>
            ) : (
              <ul className="flex flex-col gap-2">
                {message.validationErrors.map((finding, index) => (
                  <li key={index} className="rounded-surface border border-shell-border p-2">
                    <div className="flex items-center gap-2">
                      <Badge size="sm" variant={PILL[finding.severity] ?? 'info'}>
                        {displayText(finding.severity)}
                      </Badge>
                      <span className="font-mono text-desktop-xs">{displayText(finding.location)}</span>
                      <span className="ml-auto font-mono text-desktop-xs text-text-tertiary">
                        {displayText(finding.ruleId)}
                      </span>
                    </div>
                    <BridgeTextBlock className="mt-1 text-desktop-sm" text={finding.message} />
                  </li>
                ))}
              </ul>
            )}
          </ToolSection>
          <ToolSection
            title="Suggested fix"
            description="Operator guidance and future AI-assisted repair recommendations appear here."
          >
            {message.suggestedFix ? (
              <div>
                <h3 className="text-desktop-sm font-semibold">Guidance</h3>
                <BridgeTextBlock className="text-desktop-sm" text={message.suggestedFix} />
              </div>
            ) : (
              <div>
                <h3 className="text-desktop-sm font-semibold">Future enhancement</h3>
                <p className="text-desktop-sm text-text-secondary">
                  AI-assisted fix suggestions will appear here once inspector guidance is wired to the
                  remediation service.
                </p>
              </div>
            )}
          </ToolSection>
        </div>
      </div>
      <InspectSelection messageId={messageId} message={message} activeSegment={activeSegment} />
    </>
  );
}

function InspectSelection({
  messageId,
  message,
  activeSegment,
}: {
  messageId: string;
  message: InspectedMessage | null;
  activeSegment: string | null;
}) {
  const digest = useSha256Hex(message?.rawMessage ?? null);
  useEffect(() => {
    const first = message?.validationErrors[0];
    useSelectionStore.getState().setPaneSelection(INSPECT_PANE, {
      kind: INSPECT_PANE,
      messageId,
      activeSegmentName: activeSegment,
      messageDigestSha256: digest,
      interfaceId: message?.interfaceId ?? null,
      interfaceName: message?.interfaceName ?? null,
      validationErrorCount: message?.validationErrors.length ?? 0,
      firstFinding: first
        ? { ruleId: first.ruleId, location: first.location, severity: first.severity, message: first.message }
        : null,
    });
  }, [messageId, message, activeSegment, digest]);
  useEffect(() => () => useSelectionStore.getState().clearPaneSelection(INSPECT_PANE), []);
  return null;
}

type LoadState =
  | { kind: 'loading' }
  | { kind: 'failed'; error: EnvelopeError | null }
  | { kind: 'loaded'; message: InspectedMessage };

export function MessageInspectorScreen() {
  const id = useDetailRouteId('inspect');
  const [state, setState] = useState<LoadState>({ kind: 'loading' });

  useEffect(() => {
    let live = true;
    // eslint-disable-next-line react-hooks/set-state-in-effect
    setState({ kind: 'loading' });
    getInspectedMessage(id ?? '')
      .then((envelope) => {
        if (!live) return;
        const data = envelope.data as InspectedMessage | undefined;
        if (envelope.success && data) setState({ kind: 'loaded', message: data });
        else setState({ kind: 'failed', error: envelope.error ?? null });
      })
      .catch(() => live && setState({ kind: 'failed', error: null }));
    return () => {
      live = false;
    };
  }, [id]);

  return (
    <ToolScreen
      data-inspect-id={id ?? undefined}
      data-detail-route="inspect"
      data-detail-id={id ?? undefined}
    >
      {state.kind === 'loaded' && id !== null ? (
        <InspectedMessageView messageId={id} message={state.message} />
      ) : (
        <>
          <Ribbon
            icon={<FileSearch aria-hidden size={16} />}
            title="Message inspector"
            subtitle={
              state.kind === 'loading' ? 'Loading inspected message…' : 'Message detail could not be loaded.'
            }
          />
          {id !== null && <InspectSelection messageId={id} message={null} activeSegment={null} />}
          {state.kind === 'failed' && (
            <div className="p-desktop-md">
              <ToolSection title="Load failure" description="The requested message could not be inspected.">
                <p role="alert" className="text-desktop-sm text-status-error">
                  {state.error?.message || 'Failed to load message'}
                </p>
              </ToolSection>
            </div>
          )}
        </>
      )}
    </ToolScreen>
  );
}
