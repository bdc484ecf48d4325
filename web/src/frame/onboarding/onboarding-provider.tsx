'use client';

import { usePathname, useRouter } from 'next/navigation';
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from 'react';
import { interceptLeave, kvStore, onSessionEnd, setOnboardingSample } from '@/client-core';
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

/** A journey started or resumed: its route, the route it was started on, and whether it got there. */
interface RunningTour {
  route: string;
  from: string;
  hasArrived: boolean;
}

export function OnboardingProvider({ children }: { children: ReactNode }) {
  const router = useRouter();
  const pathname = usePathname() ?? '/';
  const [onboardingActive, setOnboardingActive] = useState(false);
  const [activeJourneyId, setActiveJourneyId] = useState<string | null>(null);
  const [forceResumeId, setForceResumeId] = useState<string | null>(null);
  const tour = useRef<RunningTour | null>(null);
  const currentPath = useRef(pathname);
  useEffect(() => {
    currentPath.current = pathname;
  }, [pathname]);

  const leaveTour = useCallback(() => {
    tour.current = null;
    setOnboardingSample(false);
    setActiveJourneyId(null);
    setForceResumeId(null);
  }, []);

  // Sample mode lasts exactly as long as the tour that asked for it: from the moment the
  // journey's page shows to the moment the user leaves the tour, whichever way (finishing or
  // skipping it, going to another page through the activity bar, the palette, a link or the
  // browser, signing out or another account signing in). The sample data read meanwhile goes
  // with it (`onSampleEnd`), and the screens read the Bridge again. This runs before the
  // page's own effects, so that a page never reads the sample after its tour was left, nor
  // the Bridge when its tour starts.
  useLayoutEffect(() => {
    const running = tour.current;
    if (!running) return;
    if (pathname === running.route) {
      tour.current = { ...running, hasArrived: true };
      setOnboardingSample(true);
    } else if (running.hasArrived || pathname !== running.from) {
      leaveTour();
    }
  }, [pathname, activeJourneyId, forceResumeId, leaveTour]);
  useEffect(() => onSessionEnd(leaveTour), [leaveTour]);

  const value = useMemo<NorvOnboarding>(() => {
    const finish = () => {
      leaveTour();
      reloadHome();
    };
    const begin = (route: string, ids: { active: string | null; resume: string | null }) => {
      tour.current = { route, from: currentPath.current, hasArrived: false };
      setActiveJourneyId(ids.active);
      setForceResumeId(ids.resume);
      router.push(route);
    };
    return {
      onboardingActive,
      setOnboardingActive,
      activeJourneyId,
      forceResumeId,
      startJourney: (id) => {
        if (!isJourneyId(id)) return;
        const route = JOURNEY_ROUTE[id];
        leaveFor(route, () => begin(route, { active: id, resume: null }));
      },
      resumeJourney: (id) => {
        if (!isJourneyId(id)) return;
        const route = JOURNEY_ROUTE[id];
        leaveFor(route, () => begin(route, { active: null, resume: id }));
      },
      completeJourney: finish,
      skipJourney: finish,
      restartOnboarding: () => {
        leaveFor('/', () => {
          kvStore.remove(FIRST_VISIT_KEY);
          for (const key of Object.values(JOURNEY_PERSIST_KEY)) kvStore.remove(key);
          finish();
        });
      },
    };
  }, [router, onboardingActive, activeJourneyId, forceResumeId, leaveTour]);

  return <OnboardingContext.Provider value={value}>{children}</OnboardingContext.Provider>;
}
