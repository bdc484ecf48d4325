import { kvStore } from './kv-store';

export const HIGH_CONTRAST_KEY = 'corvane:shell:high-contrast';
export const APPEARANCE_KEY = 'norv:appearance';
export const NORV_APPEARANCE_CHANGED = 'norv:appearance-changed';

export function getHighContrast(): boolean {
  return kvStore.getString(HIGH_CONTRAST_KEY) === 'true';
}

function applyHighContrast(on: boolean): void {
  if (typeof document === 'undefined') return;
  if (on) document.documentElement.setAttribute('data-contrast', 'high');
  else document.documentElement.removeAttribute('data-contrast');
}

export function setHighContrast(on: boolean): void {
  applyHighContrast(on);
  kvStore.set(HIGH_CONTRAST_KEY, on ? 'true' : 'false');
}

export function applyPersistedHighContrast(): void {
  applyHighContrast(getHighContrast());
}

export interface AppearancePreferences {
  alertPeekMessageLayout: 'wrap' | 'scroll';
}

export function getNorvAppearancePreferences(): AppearancePreferences {
  let stored: unknown = {};
  try {
    const text = window.localStorage.getItem(APPEARANCE_KEY);
    stored = text === null ? {} : JSON.parse(text);
  } catch {
    stored = {};
  }
  const layout =
    typeof stored === 'object' && stored !== null && 'alertPeekMessageLayout' in stored
      ? stored.alertPeekMessageLayout
      : undefined;
  return { alertPeekMessageLayout: layout === 'wrap' ? 'wrap' : 'scroll' };
}

export function saveNorvAppearancePreferences(preferences: AppearancePreferences): void {
  try {
    window.localStorage.setItem(APPEARANCE_KEY, JSON.stringify(preferences));
  } catch (error) {
    console.warn(`Could not write "${APPEARANCE_KEY}" to local storage.`, error);
  }
  window.dispatchEvent(new CustomEvent(NORV_APPEARANCE_CHANGED, { detail: preferences }));
}
