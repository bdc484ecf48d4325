'use client';

import { ArrowLeft } from 'lucide-react';
import { AskAiAction } from '@/assistant';
import { Breadcrumb } from '@/frame';
import { Button, Kbd, ObjectHeader } from '@/design-system';
import { plural, workspaceClassLabel } from './alert-catalog';
import type { AlertCaseDetail } from './alert-case-records';
import { SeverityPill } from './severity-pill';
import { CopyOutcomeLine, useCopyOutcome } from './use-copy-outcome';
import type { PromptKind } from './use-alert-workspace';

export interface WorkspaceHeaderProps {
  detail: AlertCaseDetail;
  payload: unknown;
  isBusy: boolean;
  /** The write that runs now; its button shows that it is busy until the answer. */
  busyAction: string | null;
  actionError: string | null;
  onBack: () => void;
  onAcknowledge: () => void;
  onToggleInvestigating: () => void;
  onToggleAssignment: () => void;
  onPrompt: (kind: PromptKind) => void;
}

export function WorkspaceHeader(props: WorkspaceHeaderProps) {
  const { alert } = props.detail;
  const link = useCopyOutcome('Link copied.', 'The link could not be copied');
  const href = `/alert?alertId=${encodeURIComponent(alert.id)}`;
  return (
    <ObjectHeader
      breadcrumb={
        <div className="flex items-center justify-between gap-3">
          <Breadcrumb
            path={href}
            segments={[
              { href: '/alerts', label: 'Alerts' },
              { href, label: alert.title },
            ]}
          />
          <Button
            size="sm"
            variant="ghost"
            title="Back to Alerts (Backspace)"
            leftIcon={<ArrowLeft aria-hidden size={14} />}
            rightIcon={<Kbd shortcut="Backspace" />}
            onClick={props.onBack}
          >
            Back
          </Button>
        </div>
      }
      eyebrow={
        <span className="flex items-center gap-2">
          <SeverityPill severity={alert.effectiveSeverity} />
          {workspaceClassLabel(alert.alertClass)}
        </span>
      }
      title={alert.title}
      status={`${alert.status} · ${alert.assignee?.displayName ?? 'Unassigned'}`}
      metadata={
        <span className="flex flex-wrap gap-x-4">
          <span>First seen {new Date(alert.firstSeenAt).toLocaleString()}</span>
          <span>Last seen {new Date(alert.lastSeenAt).toLocaleString()}</span>
          <span>{plural(alert.occurrenceCount, 'occurrence')}</span>
        </span>
      }
      actions={
        <div className="flex flex-col items-start gap-1">
          <div className="group flex flex-wrap items-center gap-2">
            {!alert.acknowledgedAt && (
              <Button
                size="sm"
                loading={props.busyAction === 'acknowledge'}
                disabled={props.isBusy}
                onClick={props.onAcknowledge}
              >
                Acknowledge
              </Button>
            )}
            <Button
              size="sm"
              variant="secondary"
              loading={props.busyAction === 'status'}
              disabled={props.isBusy}
              onClick={props.onToggleInvestigating}
            >
              {alert.status === 'Investigating' ? 'Return to open' : 'Investigate'}
            </Button>
            <Button
              size="sm"
              variant="secondary"
              loading={props.busyAction === 'assign'}
              disabled={props.isBusy}
              onClick={props.onToggleAssignment}
            >
              {alert.assignee ? 'Unassign' : 'Assign to me'}
            </Button>
            <Button
              size="sm"
              variant="secondary"
              loading={props.busyAction === 'note'}
              disabled={props.isBusy}
              onClick={() => props.onPrompt('note')}
            >
              Add note
            </Button>
            <Button
              size="sm"
              variant="secondary"
              loading={props.busyAction === 'silence'}
              disabled={props.isBusy}
              onClick={() => props.onPrompt('silence')}
            >
              Silence
            </Button>
            <Button
              size="sm"
              variant="secondary"
              loading={props.busyAction === 'resolve'}
              disabled={props.isBusy}
              onClick={() => props.onPrompt('resolve')}
            >
              Resolve
            </Button>
            <AskAiAction
              variant="chip"
              id={`alert:${alert.id}`}
              kind="alert"
              summary={alert.title}
              fullPayload={props.payload}
              className="h-9 opacity-100"
            />
            <Button size="sm" variant="ghost" onClick={() => void link.copy(window.location.href)}>
              Copy link
            </Button>
          </div>
          {props.actionError && (
            <p role="alert" className="max-w-[60ch] text-desktop-xs text-status-error">
              {props.actionError}
            </p>
          )}
          <CopyOutcomeLine outcome={link.outcome} />
        </div>
      }
    />
  );
}
