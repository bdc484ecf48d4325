import { beforeEach, describe, expect, it, vi } from 'vitest';
import { kvStore, useNorvStore, type AlertItem, type MonitoredInterface } from '@/client-core';
import { buildEntityCommands, buildPaletteCommands } from './palette-commands';
import {
  PALETTE_FRECENCY_KEY,
  frecencyScore,
  readPaletteFrecency,
  recordPaletteUse,
} from './palette-frecency';
import { filterPaletteCommands, parsePaletteQuery } from './palette-query';

const HOUR = 3_600_000;
const DAY = 24 * HOUR;
const NOW = 1_800_000_000_000;

const alert = (id: string, summary = `Alert ${id}`): AlertItem => ({
  id,
  severity: 'warning',
  timestamp: '2026-01-01T00:00:00Z',
  interfaceId: 'i',
  interfaceName: 'ADT feed',
  summary,
  errorCount: 1,
  acknowledged: false,
});

const source = (id: string, name = `Source ${id}`) =>
  ({ id, name, directoryPath: `C:\\feeds\\${id}` }) as MonitoredInterface;

beforeEach(() => {
  kvStore.remove(PALETTE_FRECENCY_KEY);
  useNorvStore.getState().reset();
  vi.useRealTimers();
});

describe('frecencyScore', () => {
  it.each([
    [undefined, 0],
    [{ count: 3, last: NOW - 10 * 60_000 }, 12],
    [{ count: 3, last: NOW - HOUR }, 6],
    [{ count: 2, last: NOW - 3 * DAY }, 2],
    [{ count: 5, last: NOW - 7 * DAY }, 2.5],
    [{ count: 5, last: NOW - 8 * DAY }, 2.5],
  ])('scores %j as %s', (entry, expected) => {
    expect(frecencyScore(entry, NOW)).toBe(expected);
  });
});

describe('the use record', () => {
  it('counts picks and stamps the last one', () => {
    recordPaletteUse('alert:1', NOW - DAY);
    recordPaletteUse('alert:1', NOW);
    recordPaletteUse('source:2', NOW);
    expect(readPaletteFrecency()).toEqual({
      'alert:1': { count: 2, last: NOW },
      'source:2': { count: 1, last: NOW },
    });
  });

  it.each(['not json', '[1,2]', '"text"', 'null'])(
    'treats %j as empty and overwrites it on the next pick',
    (stored) => {
      kvStore.set(PALETTE_FRECENCY_KEY, stored);
      expect(readPaletteFrecency()).toEqual({});
      recordPaletteUse('alert:1', NOW);
      expect(readPaletteFrecency()).toEqual({ 'alert:1': { count: 1, last: NOW } });
    },
  );
});

describe('buildEntityCommands', () => {
  it('ranks a recent alert above an interface picked more often long ago', () => {
    vi.useFakeTimers({ now: NOW, toFake: ['Date'] });
    kvStore.set(
      PALETTE_FRECENCY_KEY,
      JSON.stringify({
        'alert:a1': { count: 3, last: NOW - 5 * 60_000 },
        'source:s1': { count: 5, last: NOW - 8 * DAY },
      }),
    );
    const ids = buildEntityCommands(
      [alert('a0'), alert('a1')],
      [source('s0'), source('s1')],
      () => undefined,
    ).map((command) => command.id);
    expect(ids).toEqual(['alert-a1', 'source-s1', 'alert-a0', 'source-s0']);
  });

  it('without a use record keeps alerts before interfaces and cuts at 20', () => {
    const alerts = Array.from({ length: 15 }, (_, index) => alert(`a${index}`));
    const sources = Array.from({ length: 10 }, (_, index) => source(`s${index}`));
    const commands = buildEntityCommands(alerts, sources, () => undefined);
    expect(commands).toHaveLength(20);
    expect(commands.slice(14, 16).map((command) => command.id)).toEqual(['alert-a14', 'source-s0']);
    expect(commands.every((command) => command.mode === 'symbols')).toBe(true);
  });

  it('running an alert records the pick, selects only that alert and opens the alerts page', () => {
    const navigate = vi.fn();
    useNorvStore.getState().setSelectedAlertIds(['other', 'x']);
    const [command] = buildEntityCommands([alert('a1')], [], navigate);
    command!.onRun();
    expect(useNorvStore.getState().selectedAlertIds).toEqual(['a1']);
    expect(navigate).toHaveBeenCalledWith('/alerts');
    expect(readPaletteFrecency()['alert:a1']?.count).toBe(1);
  });

  it('running an interface selects it and opens the sources page', () => {
    const navigate = vi.fn();
    buildEntityCommands([], [source('s1')], navigate)[0]!.onRun();
    expect(useNorvStore.getState().selectedInterfaceId).toBe('s1');
    expect(navigate).toHaveBeenCalledWith('/sources');
  });
});

describe('palette filtering', () => {
  const commands = [
    ...buildPaletteCommands(() => undefined, { resume: () => undefined, restart: () => undefined }),
    ...buildEntityCommands(
      [alert('a1', 'PID-3 missing'), alert('a2', 'Bad MSH')],
      [source('s1', 'Pharmacy alerts')],
      () => undefined,
    ),
  ];
  const labels = (text: string) =>
    filterPaletteCommands(commands, parsePaletteQuery(text)).map((command) => command.label);

  it('lists every static command, onboarding entries last, before the entities', () => {
    expect(commands.slice(0, 3).map((command) => command.id)).toEqual(['home', 'alerts', 'deviations']);
    expect(commands.slice(21, 23).map((command) => command.id)).toEqual([
      'onboarding-deviations-remediation',
      'onboarding-restart',
    ]);
    expect(buildPaletteCommands(() => undefined).map((command) => command.id)).not.toContain(
      'onboarding-restart',
    );
  });

  it.each([
    ['@alert', ['PID-3 missing', 'Bad MSH', 'Pharmacy alerts']],
    ['@pid', ['PID-3 missing']],
    ['>pid', []],
    ['>onboarding', ['Guided tour: Deviations & Remediation', 'Restart onboarding']],
    ['pharmacy', ['Pharmacy alerts']],
    ['?anything', []],
    ['>remediation review', ['Remediation review']],
  ])('%j lists %j', (text, expected) => {
    expect(labels(text)).toEqual(expected);
  });

  it('reads the prefix from the first character only', () => {
    expect(parsePaletteQuery('>x')).toEqual({ mode: 'commands', search: 'x' });
    expect(parsePaletteQuery('a>x')).toEqual({ mode: null, search: 'a>x' });
    expect(parsePaletteQuery('?')).toEqual({ mode: 'help', search: '' });
  });
});
