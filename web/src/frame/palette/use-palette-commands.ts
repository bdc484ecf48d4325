'use client';

import { useMemo } from 'react';
import { useNorvStore } from '@/client-core';
import { useNorvOnboarding } from '../onboarding/onboarding-provider';
import { buildEntityCommands, buildPaletteCommands, type PaletteCommand } from './palette-commands';

/**
 * The palette's commands: navigation, operator actions, onboarding and one entry per
 * alert and interface. They are rebuilt on every opening as well, so the last pick
 * already counts in the ranking.
 */
export function usePaletteCommands(navigate: (route: string) => void, isOpen: boolean): PaletteCommand[] {
  const { resumeJourney, restartOnboarding } = useNorvOnboarding();
  const alerts = useNorvStore((state) => state.alerts);
  const interfaces = useNorvStore((state) => state.interfaces);
  return useMemo(
    () => [
      ...buildPaletteCommands(navigate, { resume: resumeJourney, restart: restartOnboarding }),
      ...buildEntityCommands(alerts, interfaces, navigate),
    ],
    // isOpen only asks for the rebuild.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [navigate, alerts, interfaces, resumeJourney, restartOnboarding, isOpen],
  );
}
