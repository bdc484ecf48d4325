import {
  BellOff,
  CheckCheck,
  Keyboard,
  Radio,
  RefreshCw,
  Rows3,
  SquareTerminal,
  TriangleAlert,
  type LucideIcon,
} from 'lucide-react';
import { useNorvStore, type AlertItem, type MonitoredInterface } from '@/client-core';
import { writeClipboard } from '../chords/cli-mirror';
import { acknowledgeVisibleAlerts, buildWatchCommand, cycleSourceDensity } from '../chords/operator-actions';
import { frecencyScore, readPaletteFrecency, recordPaletteUse } from './palette-frecency';

export type PaletteMode = 'commands' | 'symbols';

export interface PaletteCommand {
  id: string;
  label: string;
  hint?: string;
  icon?: LucideIcon;
  /** Chord text, shown only. */
  shortcut?: string;
  mode?: PaletteMode;
  onRun: () => void;
}

export interface PaletteOnboarding {
  resume: (journeyId: string) => void;
  restart: () => void;
}

const NAVIGATION: [id: string, label: string, hint: string, route: string][] = [
  ['home', 'Fleet overview', 'Norv', '/'],
  ['alerts', 'Alerts', 'Norv', '/alerts'],
  ['deviations', 'Deviations', 'Norv', '/deviations'],
  ['playbooks', 'Playbooks', 'Norv', '/playbooks'],
  ['metrics', 'Metrics', 'Norv', '/metrics'],
  ['remediation', 'Remediation history', 'Norv', '/remediation'],
  // The remediation review has no activity-bar item; the palette is one of its ways in.
  ['healing', 'Remediation review', 'Norv', '/healing'],
  ['review', 'Review queue', 'Norv', '/review'],
  ['reports', 'Reports', 'Norv', '/reports'],
  ['analytics', 'Analytics', 'Norv', '/analytics'],
  ['traces', 'Traces', 'Norv', '/traces'],
  ['query', 'Query', 'Norv', '/query'],
  ['vendor-comms', 'Vendor comms', 'Norv', '/vendor-comms'],
  ['dashboards', 'Dashboards', 'Norv', '/dashboards'],
  ['settings', 'Settings', 'App', '/settings'],
];

/** Raises the cheatsheet chord as a key press, so the registry decides what it does. */
function pressCheatsheetChord(): void {
  window.dispatchEvent(
    new KeyboardEvent('keydown', { key: '/', ctrlKey: true, metaKey: true, bubbles: true, cancelable: true }),
  );
}

export function buildPaletteCommands(
  navigate: (route: string) => void,
  onboarding?: PaletteOnboarding,
): PaletteCommand[] {
  const commands: PaletteCommand[] = NAVIGATION.map(([id, label, hint, route]) => ({
    id,
    label,
    hint,
    onRun: () => navigate(route),
  }));
  commands.push(
    {
      id: 'ack-visible-alerts',
      label: 'Acknowledge all visible alerts',
      hint: 'Operate',
      icon: CheckCheck,
      shortcut: 'mod+shift+a',
      onRun: acknowledgeVisibleAlerts,
    },
    {
      id: 'silence-source',
      label: 'Silence source…',
      hint: 'Operate',
      icon: BellOff,
      onRun: () => navigate('/silences'),
    },
    {
      id: 'reload-sources',
      label: 'Reload sources…',
      hint: 'Operate',
      icon: RefreshCw,
      onRun: () => navigate('/sources'),
    },
    {
      id: 'copy-cli',
      label: 'Copy CLI command',
      hint: 'Operate',
      icon: SquareTerminal,
      onRun: () => void writeClipboard(buildWatchCommand()),
    },
    {
      id: 'toggle-density',
      label: 'Toggle source list density',
      hint: 'View',
      icon: Rows3,
      shortcut: 'mod+shift+d',
      onRun: cycleSourceDensity,
    },
    {
      id: 'open-cheatsheet',
      label: 'Open keyboard cheatsheet',
      hint: 'Help',
      icon: Keyboard,
      onRun: pressCheatsheetChord,
    },
  );
  if (onboarding) {
    commands.push(
      {
        id: 'onboarding-deviations-remediation',
        label: 'Guided tour: Deviations & Remediation',
        hint: 'Onboarding',
        onRun: () => onboarding.resume('deviations-remediation'),
      },
      {
        id: 'onboarding-restart',
        label: 'Restart onboarding',
        hint: 'Onboarding',
        onRun: onboarding.restart,
      },
    );
  }
  return commands.map((command) => ({ ...command, mode: 'commands' }));
}

export const ENTITY_COMMAND_LIMIT = 20;

/** Alerts and interfaces as palette entries, most often and most recently picked first. */
export function buildEntityCommands(
  alerts: readonly AlertItem[],
  interfaces: readonly MonitoredInterface[],
  navigate: (route: string) => void,
  limit: number = ENTITY_COMMAND_LIMIT,
): PaletteCommand[] {
  const now = Date.now();
  const uses = readPaletteFrecency();
  const entries: { key: string; command: PaletteCommand }[] = [];
  for (const alert of alerts) {
    const key = `alert:${alert.id}`;
    entries.push({
      key,
      command: {
        id: `alert-${alert.id}`,
        label: alert.summary,
        hint: 'Alert',
        icon: TriangleAlert,
        mode: 'symbols',
        onRun: () => {
          recordPaletteUse(key);
          useNorvStore.getState().setSelectedAlertIds([alert.id]);
          navigate('/alerts');
        },
      },
    });
  }
  for (const source of interfaces) {
    const key = `source:${source.id}`;
    entries.push({
      key,
      command: {
        id: `source-${source.id}`,
        label: source.name,
        hint: 'Source',
        icon: Radio,
        mode: 'symbols',
        onRun: () => {
          recordPaletteUse(key);
          useNorvStore.getState().setSelectedInterfaceId(source.id);
          navigate('/sources');
        },
      },
    });
  }
  return entries
    .map((entry) => ({ ...entry, score: frecencyScore(uses[entry.key], now) }))
    .sort((a, b) => b.score - a.score)
    .slice(0, limit)
    .map((entry) => entry.command);
}
