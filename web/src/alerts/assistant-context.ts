import type { PaneSelection } from '@/client-core';
import type {
  AlertCase,
  AlertCaseDetail,
  AlertFinding,
  AlertOccurrence,
  OccurrenceEvidence,
} from './alert-case-records';

// What the alert pages hand to the assistant. Evidence content never goes in;
// patient-identity values go in only for synthetic or de-identified traffic.

export const ALERTS_PANE_KEY = '/norv/alerts';

export interface SelectedField {
  path: string;
  label: string;
  description: string;
  value: string;
}

export function isShareableClassification(classification: string | null | undefined): boolean {
  return classification === 'Synthetic' || classification === 'Deidentified';
}

/** Whether a finding's values may go to the assistant for this occurrence's classification. */
export function mayShareFindingValues(
  alertClass: string,
  classification: string | null | undefined,
): boolean {
  return alertClass !== 'PatientIdentity' || isShareableClassification(classification);
}

/** The finding as the assistant may see it. */
export function shareableFinding(
  finding: AlertFinding | undefined,
  alertClass: string,
  classification: string | null | undefined,
): AlertFinding | Omit<AlertFinding, 'observed' | 'expected' | 'subject'> | undefined {
  if (!finding || mayShareFindingValues(alertClass, classification)) return finding;
  const { observed: _observed, expected: _expected, subject: _subject, ...rest } = finding;
  return rest;
}

export function evidenceDigest(evidence: OccurrenceEvidence, locatorPath: string | undefined): string {
  return `${evidence.format}:${evidence.content.length}:${locatorPath || 'none'}`;
}

export interface WorkspaceContextInput {
  detail: AlertCaseDetail;
  occurrence: AlertOccurrence;
  evidence: OccurrenceEvidence | null;
  selectedField: SelectedField | null;
}

/** The workspace's ask payload. */
export function workspacePayload({ detail, occurrence, evidence, selectedField }: WorkspaceContextInput) {
  const { alert } = detail;
  const finding = detail.findings[0];
  const shares = mayShareFindingValues(alert.alertClass, occurrence.dataClassification);
  return {
    alertId: alert.id,
    occurrenceId: occurrence.id,
    alertClass: alert.alertClass,
    severity: alert.effectiveSeverity,
    facility: alert.facilityName ?? undefined,
    interface: alert.interfaceName ?? undefined,
    channel: alert.channelName ?? undefined,
    standard: occurrence.standard ?? undefined,
    messageType: occurrence.messageType ?? undefined,
    ruleId: finding?.rule.id,
    ruleAuthority: finding?.rule.authorityLabel,
    subject: shares ? (finding?.subject ?? undefined) : undefined,
    observed: shares ? finding?.observed : undefined,
    expected: shares ? (finding?.expected ?? undefined) : undefined,
    deliveryState: occurrence.deliveryState,
    acknowledgementState: occurrence.acknowledgementState,
    dataClassification: occurrence.dataClassification,
    evidenceDigest: evidence ? evidenceDigest(evidence, finding?.locator.path) : undefined,
    evidenceSelection:
      selectedField && isShareableClassification(occurrence.dataClassification) ? selectedField : undefined,
  };
}

/** The compact context of a synthetic occurrence, whose digest the assistant can check. */
export function syntheticContext(detail: AlertCaseDetail, occurrence: AlertOccurrence): string | null {
  const finding = detail.findings[0];
  if (occurrence.dataClassification !== 'Synthetic' || !finding) return null;
  const { alert } = detail;
  return JSON.stringify({
    schema: 'norv-alert-context-v1',
    alertId: alert.id,
    occurrenceId: occurrence.id,
    dataClassification: occurrence.dataClassification,
    alertClass: alert.alertClass,
    effectiveSeverity: alert.effectiveSeverity,
    facilityName: alert.facilityName ?? null,
    interfaceId: alert.interfaceId,
    interfaceName: alert.interfaceName,
    ruleId: finding.rule.id,
    locator: finding.locator.path,
    subject: finding.subject?.label ?? null,
    observed: finding.observed,
    expected: finding.expected ?? null,
    deliveryState: occurrence.deliveryState,
    acknowledgementState: occurrence.acknowledgementState,
  });
}

export function workspacePaneSelection(
  detail: AlertCaseDetail,
  occurrence: AlertOccurrence,
  synthetic: { content: string; digest: string } | null,
): PaneSelection {
  const { alert } = detail;
  const finding = detail.findings[0];
  const shares = mayShareFindingValues(alert.alertClass, occurrence.dataClassification);
  const observed = shares ? (finding?.observed ?? '') : 'Withheld';
  const expected = shares ? finding?.expected : undefined;
  const path = finding?.locator.path ?? '';
  return {
    kind: ALERTS_PANE_KEY,
    selectedAlertIds: [alert.id],
    alertId: alert.id,
    occurrenceId: occurrence.id,
    dataClassification: occurrence.dataClassification,
    alertCount: 1,
    openCount: alert.status === 'Resolved' ? 0 : 1,
    criticalCount: alert.effectiveSeverity === 'critical' ? 1 : 0,
    selectedAlert: {
      alertId: alert.id,
      severity: alert.effectiveSeverity,
      interfaceId: alert.interfaceId,
      interfaceName: alert.interfaceName,
      summary: alert.title,
      errorCount: detail.findings.length,
      standard: occurrence.standard,
      messageType: occurrence.messageType,
      sendingApplication: occurrence.sendingApplication,
      alertKind: alert.alertKind || alert.alertClass,
      observedChange: { established: expected ?? 'Not established', observed },
      firstFinding: {
        ruleId: finding?.rule.id,
        location: path,
        severity: alert.effectiveSeverity,
        message: `${path}: ${observed}${expected ? `; expected ${expected}` : ''}`,
      },
    },
    ...(synthetic
      ? {
          syntheticArtifact: {
            kind: 'norv-alert-synthetic-context',
            digestSha256: synthetic.digest,
            content: synthetic.content,
          },
        }
      : {}),
  };
}

/** The peek's ask payload. */
export function peekPayload(alertCase: AlertCase, detail: AlertCaseDetail | null) {
  return {
    alertId: alertCase.id,
    alertClass: alertCase.alertClass,
    severity: alertCase.effectiveSeverity,
    interface: alertCase.interfaceName ?? undefined,
    finding: detail
      ? shareableFinding(detail.findings[0], alertCase.alertClass, detail.latestOccurrence.dataClassification)
      : undefined,
  };
}
