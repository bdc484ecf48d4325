import { beforeEach, describe, expect, it } from 'vitest';
import type { AlertItem } from '../records';
import { useNorvStore, type NorvStore } from './norv-store';
import { useSelectionStore } from './selection-store';

const alert = (id: string, acknowledged = false): AlertItem => ({
  id,
  severity: 'warning',
  timestamp: 'T',
  interfaceId: 'i',
  interfaceName: 'i',
  summary: 's',
  errorCount: 0,
  acknowledged,
});

beforeEach(() => {
  useNorvStore.getState().reset();
  useSelectionStore.getState().reset();
});

describe('useNorvStore', () => {
  it('adds alerts in front, holds each alert once and counts the rest', () => {
    const store = useNorvStore.getState();
    store.setAlerts([alert('a'), alert('b', true)]);
    store.addAlert(alert('c'));
    store.addAlert(alert('a'));
    expect(useNorvStore.getState().alerts.map((item) => item.id)).toEqual(['a', 'c', 'b']);
    expect(useNorvStore.getState().unacknowledgedCount()).toBe(2);
    store.acknowledgeAlert('a');
    expect(useNorvStore.getState().unacknowledgedCount()).toBe(1);
  });

  // The count is kept beside the list rather than read from it, so each step, from the
  // state the one before left, checks it against the list it describes.
  it('keeps the unacknowledged count true across every change to the alerts', () => {
    const steps: [string, (store: NorvStore) => void, number][] = [
      ['a feed list', (store) => store.setAlerts([alert('a'), alert('b', true), alert('c')]), 2],
      ['one hub alert', (store) => store.addAlert(alert('d')), 3],
      ['an acknowledged hub alert', (store) => store.addAlert(alert('e', true)), 3],
      [
        'a batch of hub alerts, one of them listed already',
        (store) => store.addAlerts([alert('f'), alert('g', true), alert('a')]),
        4,
      ],
      ['a batch naming one alert twice', (store) => store.addAlerts([alert('n'), alert('n')]), 5],
      ['an empty batch', (store) => store.addAlerts([]), 5],
      ['an alert that came twice acknowledged', (store) => store.acknowledgeAlert('a'), 4],
      ['the other', (store) => store.acknowledgeAlert('n'), 3],
      ['the same alert acknowledged again', (store) => store.acknowledgeAlert('a'), 3],
      ['an alert the list lacks acknowledged', (store) => store.acknowledgeAlert('zz'), 3],
      ['several alerts acknowledged together', (store) => store.acknowledgeAlerts(['f', 'c', 'zz', 'a']), 1],
      ['none acknowledged together', (store) => store.acknowledgeAlerts([]), 1],
      [
        'a feed list bringing acknowledged alerts back',
        (store) => store.setAlerts([alert('a'), alert('c'), alert('d'), alert('k')]),
        2,
      ],
      ['a hub alert acknowledged before', (store) => store.addAlert(alert('a')), 2],
      ['a batch bringing one back', (store) => store.addAlerts([alert('f'), alert('m')]), 3],
      ['the end of the session', (store) => store.clearSessionData(), 0],
      ['a hub alert after it', (store) => store.addAlert(alert('h')), 1],
      ['an alert acknowledged before the end', (store) => store.addAlerts([alert('a')]), 2],
      ['a feed list replacing the rest', (store) => store.setAlerts([alert('i', true)]), 0],
      ['a reset after a hub alert', (store) => (store.addAlert(alert('j')), store.reset()), 0],
    ];
    const counts = steps.map(([step, change]) => {
      change(useNorvStore.getState());
      const { alerts, unacknowledgedCount } = useNorvStore.getState();
      return [step, unacknowledgedCount(), alerts.filter((item) => !item.acknowledged).length];
    });
    expect(counts).toEqual(steps.map(([step, , expected]) => [step, expected, expected]));
  });

  it('merges filters and toggles selections', () => {
    const store = useNorvStore.getState();
    store.setAlertFilters({ severity: 'critical' });
    expect(useNorvStore.getState().alertFilters).toEqual({
      severity: 'critical',
      interfaceId: 'all',
      timeRange: '24h',
    });
    store.toggleAlertSelection('a');
    store.toggleAlertSelection('b');
    store.toggleAlertSelection('a');
    expect(useNorvStore.getState().selectedAlertIds).toEqual(['b']);
    store.reset();
    expect(useNorvStore.getState().alertFilters.severity).toBe('all');
    expect(useNorvStore.getState().selectedAlertIds).toEqual([]);
  });
});

describe('useSelectionStore', () => {
  it('keeps ten pins, newest first, and ignores a pin already pinned', () => {
    const store = useSelectionStore.getState();
    for (let index = 1; index <= 11; index += 1) {
      store.addPin({ id: `p${index}`, kind: 'alert', summary: `pin ${index}`, fullPayload: { index } });
    }
    store.addPin({ id: 'p5', kind: 'alert', summary: 'changed', fullPayload: { other: true } });
    const pins = useSelectionStore.getState().pins;
    expect(pins.map((pin) => pin.id)).toEqual(['p11', 'p10', 'p9', 'p8', 'p7', 'p6', 'p5', 'p4', 'p3', 'p2']);
    expect(pins.find((pin) => pin.id === 'p5')?.fullPayload).toEqual({ index: 5 });
  });

  it('bounds large and unserialisable payloads', () => {
    const store = useSelectionStore.getState();
    // A JSON string of n characters has n + 2 characters of JSON text.
    store.addPin({ id: 'exact', kind: 'k', summary: 's', fullPayload: 'x'.repeat(8190) });
    store.addPin({ id: 'over', kind: 'k', summary: 's', fullPayload: 'x'.repeat(8191) });
    store.addPin({ id: 'none', kind: 'k', summary: 's', fullPayload: undefined });
    const byId = Object.fromEntries(
      useSelectionStore.getState().pins.map((pin) => [pin.id, pin.fullPayload]),
    );
    expect(byId.exact).toBe('x'.repeat(8190));
    expect(byId.over).toEqual({
      _truncated: true,
      _originalBytes: 8193,
      preview: `"${'x'.repeat(8191)}… (truncated)`,
    });
    expect(byId.none).toEqual({ _unserializable: true });
  });

  it('clears the current pane only when it is the one cleared', () => {
    const store = useSelectionStore.getState();
    store.setPaneSelection('/norv/alerts', { kind: '/norv/alerts', alertId: 'a' });
    store.setPaneSelection('/norv/traces', { kind: '/norv/traces' });
    store.clearPaneSelection('/norv/alerts');
    expect(useSelectionStore.getState().currentPaneKey).toBe('/norv/traces');
    expect(useSelectionStore.getState().getPaneSelection('/norv/alerts')).toBeUndefined();
    store.clearPaneSelection('/norv/traces');
    expect(useSelectionStore.getState().currentPaneKey).toBeNull();
    expect(useSelectionStore.getState().getCurrentPane()).toBeUndefined();
  });
});
