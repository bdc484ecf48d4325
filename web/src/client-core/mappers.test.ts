import { describe, expect, it } from 'vitest';
import { mapAlert, mapInterface, mapInterfaceMetrics, type BridgeAlert } from './mappers';

const alert = (members: Partial<BridgeAlert>): BridgeAlert => ({
  id: 'a1',
  severity: 'Warning',
  timestamp: '2026-06-30T10:00:00Z',
  summary: 'Something happened',
  errorCount: 2,
  acknowledged: false,
  ...members,
});

describe('mapAlert', () => {
  it.each([
    ['Advisory', 'warning'],
    ['FATAL', 'error'],
    ['Info', 'info'],
    ['CRITICAL', 'critical'],
    [null, 'error'],
  ])('maps severity %j to %s', (severity, expected) => {
    expect(mapAlert(alert({ severity })).severity).toBe(expected);
  });

  it.each([
    ['ADT^A01^ADT_A01', 'ADT^A01', 'HL7 v2'],
    ['ADT', 'ADT', undefined],
    ['FHIR Bundle', 'FHIR Bundle', 'FHIR'],
    ['^A01', '^A01', 'HL7 v2'],
    ['X12 837P', 'X12 837P', 'X12'],
  ])('shortens message type %s to %s with standard %s', (messageType, short, standard) => {
    const mapped = mapAlert(alert({ messageType }));
    expect(mapped.messageType).toBe(short);
    expect(mapped.standard).toBe(standard);
  });

  it('falls back through the interface identifiers and leaves absent members out', () => {
    const mapped = mapAlert(
      alert({
        filePath: '/data/in/adt.hl7',
        messageType: null,
        sendingApplication: null,
        errorCount: undefined,
      }),
    );
    expect(mapped).toEqual({
      id: 'a1',
      severity: 'warning',
      timestamp: '2026-06-30T10:00:00Z',
      interfaceId: '',
      interfaceName: '/data/in/adt.hl7',
      summary: 'Something happened',
      errorCount: 0,
      acknowledged: false,
    });
    expect(mapAlert(alert({ sendingApplication: 'EPIC' }))).toMatchObject({
      interfaceId: 'EPIC',
      interfaceName: 'EPIC',
      sendingApplication: 'EPIC',
    });
  });

  it('maps structured details with the same severity rule', () => {
    const mapped = mapAlert(
      alert({
        structuredDetails: {
          originalMessage: 'MSH|...',
          validationErrors: [{ location: 'PID.5', severity: 'Advisory', message: 'm', ruleId: 'R1' }],
        },
      }),
    );
    expect(mapped.details).toEqual({
      originalMessage: 'MSH|...',
      validationErrors: [{ location: 'PID.5', severity: 'warning', message: 'm', ruleId: 'R1' }],
    });
  });
});

describe('mapInterface', () => {
  it('gives every default to a record without metrics', () => {
    expect(mapInterface({ id: 'i1', name: 'ADT in', directoryPath: '/in', status: 'paused' })).toEqual({
      id: 'i1',
      name: 'ADT in',
      directoryPath: '/in',
      status: 'unknown',
      messageVolume24h: 0,
      errorRate: 0,
      lastMessageAt: '',
      sparklineData: [],
      sourceKind: 'file_watcher',
      transport: 'File watch',
      messageFamilies: [],
      stateBasis: 'configured',
      metricWindow: 'unavailable',
      recentAlertCount: 0,
    });
  });

  it.each([
    ['active', 'healthy'],
    ['degraded', 'degraded'],
    ['stopped', 'critical'],
  ])('maps status %s to %s', (status, expected) => {
    expect(mapInterface({ id: 'i', name: 'n', status }).status).toBe(expected);
  });

  it('reads the nested figures', () => {
    const record = {
      id: 'i1',
      name: 'Lab',
      profileName: 'cerner',
      metrics: {
        totalMessagesProcessed: 900,
        totalErrors: 9,
        errorRate: 0.01,
        lastMessageAt: 'T',
        window: '24h',
      },
    };
    expect(mapInterface(record)).toMatchObject({
      vendorProfile: 'cerner',
      messageVolume24h: 900,
      errorRate: 0.01,
      lastMessageAt: 'T',
      metricWindow: '24h',
    });
    expect(mapInterfaceMetrics(record)).toEqual({
      interfaceId: 'i1',
      interfaceName: 'Lab',
      messagesProcessed: 900,
      errorsDetected: 9,
      errorRate: 0.01,
      avgLatencyMs: null,
    });
  });
});
