import { create } from 'zustand';

/** The answers that sample mode gives from the demonstration data instead of the Bridge. */
export type SampleKind = 'alerts' | 'reviewItems' | 'auditLog' | 'playbooks';

interface SampleMode {
  isActive: boolean;
  /** What sample answers went out since sample mode began. */
  served: ReadonlySet<SampleKind>;
}

const NONE: ReadonlySet<SampleKind> = new Set();

// The onboarding journeys switch sample mode on so a new user sees a populated console,
// for as long as the journey lasts. It lives in memory only: any full page load clears it.
const useSampleMode = create<SampleMode>()(() => ({ isActive: false, served: NONE }));

const endListeners = new Set<(served: ReadonlySet<SampleKind>) => void>();

export function isOnboardingSampleActive(): boolean {
  return useSampleMode.getState().isActive;
}

/**
 * Switches sample mode. Switching it off tells every module that registered with
 * `onSampleEnd` which sample answers went out, so that nothing read from the sample
 * outlives it.
 */
export function setOnboardingSample(active: boolean): void {
  const { isActive, served } = useSampleMode.getState();
  if (active === isActive) return;
  useSampleMode.setState({ isActive: active, served: NONE });
  if (active) return;
  for (const listener of [...endListeners]) {
    try {
      listener(served);
    } catch (error) {
      // One module that cannot drop its sample data must not keep the others from it.
      console.error('A module failed to drop the sample data.', error);
    }
  }
}

/** Notes that a sample answer of this kind went out, and gives it back. */
export function serveSample<T>(kind: SampleKind, answer: T): T {
  const { served } = useSampleMode.getState();
  if (!served.has(kind)) useSampleMode.setState({ served: new Set([...served, kind]) });
  return answer;
}

/**
 * Registers what a module must drop when sample mode ends: what it kept of the sample
 * answers named. Answers the release of the registration.
 */
export function onSampleEnd(drop: (served: ReadonlySet<SampleKind>) => void): () => void {
  endListeners.add(drop);
  return () => {
    endListeners.delete(drop);
  };
}

/** Whether sample answers of one of these kinds went out in the sample mode now on: what shows them says so. */
export function useSampleShown(...kinds: SampleKind[]): boolean {
  return useSampleMode((state) => state.isActive && kinds.some((kind) => state.served.has(kind)));
}
