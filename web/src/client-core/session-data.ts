import type { SessionStatus } from './session';
import { useNorvStore } from './stores/norv-store';
import { useSelectionStore } from './stores/selection-store';

const forgetters = new Set<() => void>();

/**
 * Registers what a module must drop when the signed-in account's session ends: answers it
 * kept from the Bridge, state built from them. Answers the release of the registration.
 */
export function onSessionEnd(forget: () => void): () => void {
  forgetters.add(forget);
  return () => {
    forgetters.delete(forget);
  };
}

/**
 * Drops everything the Bridge sent while the account that just left was signed in: the app
 * store's alerts, fleet and lists, what the assistant was shown, and every registered cache.
 * What is kept on the device on purpose (preferences, the assistant's history) stays.
 */
export function forgetSessionData(): void {
  useNorvStore.getState().clearSessionData();
  useSelectionStore.getState().reset();
  for (const forget of [...forgetters]) {
    try {
      forget();
    } catch (error) {
      // One module that cannot forget must not keep the others from forgetting.
      console.error('A module failed to drop the ended session’s data.', error);
    }
  }
}

/**
 * Whose session the status shows: the user's id (or e-mail) while signed in, null when
 * signed out, undefined while that is not known (still loading, or a read that failed).
 */
export function sessionAccount(status: SessionStatus): string | null | undefined {
  if (status.status === 'signed-out') return null;
  if (status.status !== 'signed-in') return undefined;
  const { id, email } = status.session.user;
  return id || email || 'signed-in';
}
