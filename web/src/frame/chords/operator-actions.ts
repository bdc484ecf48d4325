import { kvStore, useNorvStore } from '@/client-core';

export const SOURCE_DENSITY_KEY = 'norv:sources:density';
const DENSITY_ORDER = ['dense', 'default', 'comfortable'] as const;
export type SourceDensity = (typeof DENSITY_ORDER)[number];

const WATCH_FALLBACK_PATH = '/mirth/pickup';

/**
 * Marks every alert of the app store acknowledged, in one store update however many
 * there are; the flag changes in the page only.
 */
export function acknowledgeVisibleAlerts(): void {
  const { alerts, acknowledgeAlerts } = useNorvStore.getState();
  acknowledgeAlerts(alerts.filter((alert) => !alert.acknowledged).map((alert) => alert.id));
}

export function nextSourceDensity(current: string | null): SourceDensity {
  const index = DENSITY_ORDER.findIndex((density) => density === current);
  return index < 0 ? 'dense' : DENSITY_ORDER[(index + 1) % DENSITY_ORDER.length]!;
}

export function cycleSourceDensity(): void {
  kvStore.set(SOURCE_DENSITY_KEY, nextSourceDensity(kvStore.getString(SOURCE_DENSITY_KEY)));
}

/** The watch command for the selected interface, or for the default pickup folder. */
export function buildWatchCommand(): string {
  const { interfaces, selectedInterfaceId } = useNorvStore.getState();
  const selected = interfaces.find((candidate) => candidate.id === selectedInterfaceId);
  if (!selected) return `corvane norv watch --path ${WATCH_FALLBACK_PATH}`;
  const profile = selected.vendorProfile ? ` --profile ${selected.vendorProfile}` : '';
  return `corvane norv watch --path ${selected.directoryPath}${profile}`;
}
