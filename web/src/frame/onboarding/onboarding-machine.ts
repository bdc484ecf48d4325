export type OnboardingState = 'idle' | 'welcome' | 'bridge' | 'done';

export type OnboardingEvent =
  | { type: 'first-visit' }
  | { type: 'primary'; isBridgeOnline: boolean }
  | { type: 'skip' }
  | { type: 'bridge-online' }
  | { type: 'continue-without-bridge' };

export type OnboardingEffect = 'complete' | 'skip' | null;

/** The first-run flow: welcome, then the Bridge check when it is not reachable yet. */
export function stepOnboarding(
  state: OnboardingState,
  event: OnboardingEvent,
): { state: OnboardingState; effect: OnboardingEffect } {
  const stay = { state, effect: null };
  switch (state) {
    case 'idle':
      return event.type === 'first-visit' ? { state: 'welcome', effect: null } : stay;
    case 'welcome':
      if (event.type === 'primary') {
        return event.isBridgeOnline
          ? { state: 'done', effect: 'complete' }
          : { state: 'bridge', effect: null };
      }
      return event.type === 'skip' ? { state: 'done', effect: 'skip' } : stay;
    case 'bridge':
      return event.type === 'bridge-online' || event.type === 'continue-without-bridge'
        ? { state: 'done', effect: 'complete' }
        : stay;
    case 'done':
      return stay;
  }
}

export function isOnboardingShowing(state: OnboardingState): boolean {
  return state === 'welcome' || state === 'bridge';
}
