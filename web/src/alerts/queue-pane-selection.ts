import type { AlertItem, PaneSelection } from '@/client-core';
import { alertHeadline } from './alert-catalog';
import type { AlertCase } from './alert-case-records';
import { ALERTS_PANE_KEY } from './assistant-context';

/** What the queue tells the assistant: the feed when it has alerts, else the listed cases. */
export function queuePaneSelection(
  cases: readonly AlertCase[],
  storeAlerts: readonly AlertItem[],
  storeSelection: readonly string[],
  workbenchSelection: readonly string[],
): PaneSelection {
  const hasFeed = storeAlerts.length > 0;
  const selection: PaneSelection = {
    kind: ALERTS_PANE_KEY,
    selectedAlertIds: storeSelection.length > 0 ? [...storeSelection] : [...workbenchSelection],
    alertCount: hasFeed ? storeAlerts.length : cases.length,
    openCount: hasFeed
      ? storeAlerts.filter((alert) => !alert.acknowledged).length
      : cases.filter((c) => c.status !== 'Resolved').length,
    criticalCount: hasFeed
      ? storeAlerts.filter((alert) => alert.severity === 'critical').length
      : cases.filter((c) => c.effectiveSeverity === 'critical').length,
  };
  const selected = storeAlerts.find((alert) => storeSelection.includes(alert.id));
  if (selected) {
    const first = selected.details?.validationErrors[0];
    selection.selectedAlert = {
      alertId: selected.id,
      severity: selected.severity,
      interfaceId: selected.interfaceId,
      interfaceName: selected.interfaceName,
      summary: alertHeadline(selected),
      errorCount: selected.errorCount,
      standard: selected.standard,
      messageType: selected.messageType,
      sendingApplication: selected.sendingApplication,
      alertKind: selected.alertKind,
      ...(first
        ? {
            firstFinding: {
              ruleId: first.ruleId,
              location: first.location,
              severity: first.severity,
              message: first.message,
            },
          }
        : {}),
    };
  }
  return selection;
}
