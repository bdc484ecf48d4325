'use client';

import { useMemo } from 'react';
import { useNorvStore, type NorvStore } from '@/client-core';
import { useStoreWhileVisible } from '../fleet/use-page-visibility';
import { useNorvOnboarding } from '../onboarding/onboarding-provider';
import { buildEntityCommands, buildPaletteCommands, type PaletteCommand } from './palette-commands';

const selectAlerts = (state: NorvStore) => state.alerts;
const selectInterfaces = (state: NorvStore) => state.interfaces;
const NO_ALERTS: NorvStore['alerts'] = [];
const NO_INTERFACES: NorvStore['interfaces'] = [];
const selectNoAlerts = () => NO_ALERTS;
const selectNoInterfaces = () => NO_INTERFACES;

/**
 * The palette's commands: navigation, operator actions, onboarding and one entry per
 * alert and interface. They are rebuilt on every opening as well, so the last pick
 * already counts in the ranking. The entries of alerts and interfaces follow the store
 * only while the palette is open: a feed of thousands of alerts would otherwise rebuild
 * them, and draw the frame again, on every change nobody can see.
 */
export function usePaletteCommands(navigate: (route: string) => void, isOpen: boolean): PaletteCommand[] {
  const { resumeJourney, restartOnboarding } = useNorvOnboarding();
  // Rebuilt only while the window can be seen; a hidden one catches up when it shows.
  const alerts = useStoreWhileVisible(useNorvStore, isOpen ? selectAlerts : selectNoAlerts);
  const interfaces = useStoreWhileVisible(useNorvStore, isOpen ? selectInterfaces : selectNoInterfaces);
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
