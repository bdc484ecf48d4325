'use client';

import { useRouter } from 'next/navigation';
import { createContext, useContext, useMemo, useState, type ReactNode } from 'react';
import { interceptLeave, kvStore, setOnboardingSample } from '@/client-core';
import { FIRST_VISIT_KEY, JOURNEY_PERSIST_KEY, JOURNEY_ROUTE, isJourneyId } from './journeys';

export interface NorvOnboarding {
  onboardingActive: boolean;
  setOnboardingActive: (active: boolean) => void;
  activeJourneyId: string | null;
  forceResumeId: string | null;
  startJourney: (id: string) => void;
  resumeJourney: (id: string) => void;
  completeJourney: (id: string) => void;
  skipJourney: (id: string) => void;
  restartOnboarding: () => void;
}

const nothing = () => undefined;

const NO_ONBOARDING: NorvOnboarding = {
  onboardingActive: false,
  setOnboardingActive: nothing,
  activeJourneyId: null,
  forceResumeId: null,
  startJourney: nothing,
  resumeJourney: nothing,
  completeJourney: nothing,
  skipJourney: nothing,
  restartOnboarding: nothing,
};

const OnboardingContext = createContext<NorvOnboarding>(NO_ONBOARDING);

export function useNorvOnboarding(): NorvOnboarding {
  return useContext(OnboardingContext);
}

/** A full page load, which also leaves sample mode behind. */
function reloadHome(): void {
  // A client-side navigation would keep the page's memory, sample mode included.
  // eslint-disable-next-line @next/next/no-location-assign-relative-destination
  window.location.assign('/');
}

// A page holding unsaved work may ask first; it then starts the journey (or the new page)
// itself on leaving.
function leaveFor(route: string, go: () => void): void {
  if (!interceptLeave(route, go)) go();
}

export function OnboardingProvider({ children }: { children: ReactNode }) {
  const router = useRouter();
  const [onboardingActive, setOnboardingActive] = useState(false);
  const [activeJourneyId, setActiveJourneyId] = useState<string | null>(null);
  const [forceResumeId, setForceResumeId] = useState<string | null>(null);

  const value = useMemo<NorvOnboarding>(() => {
    const finish = () => {
      setOnboardingSample(false);
      setActiveJourneyId(null);
      setForceResumeId(null);
      reloadHome();
    };
    return {
      onboardingActive,
      setOnboardingActive,
      activeJourneyId,
      forceResumeId,
      startJourney: (id) => {
        if (!isJourneyId(id)) return;
        leaveFor(JOURNEY_ROUTE[id], () => {
          setOnboardingSample(true);
          setForceResumeId(null);
          setActiveJourneyId(id);
          router.push(JOURNEY_ROUTE[id]);
        });
      },
      resumeJourney: (id) => {
        if (!isJourneyId(id)) return;
        leaveFor(JOURNEY_ROUTE[id], () => {
          setOnboardingSample(true);
          setActiveJourneyId(null);
          setForceResumeId(id);
          router.push(JOURNEY_ROUTE[id]);
        });
      },
      completeJourney: finish,
      skipJourney: finish,
      restartOnboarding: () => {
        leaveFor('/', () => {
          kvStore.remove(FIRST_VISIT_KEY);
          for (const key of Object.values(JOURNEY_PERSIST_KEY)) kvStore.remove(key);
          setOnboardingSample(false);
          reloadHome();
        });
      },
    };
  }, [router, onboardingActive, activeJourneyId, forceResumeId]);

  return <OnboardingContext.Provider value={value}>{children}</OnboardingContext.Provider>;
}
