import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { __resetBridgeConnectionCache } from '../bridge-connection';
import { jsonResponse, stubFetch, type RecordedRequest } from '../fixtures/fetch';
import { installFakeShell, removeFakeShell } from '../fixtures/shell';
import {
  approveReviewItem,
  deleteSilence,
  rejectReviewItem,
  getAlerts,
  getAuditLog,
  getCodeDistribution,
  getDriftTimeline,
  getHealingAudit,
  getImpactReports,
  getMetrics,
  getPartnerMetrics,
  getPlaybooks,
  getReviewItems,
  getTraces,
  resetCircuitBreaker,
  saveReportSchedule,
  savePlaybook,
  setOnboardingSample,
  suppressDeviation,
} from './index';

const BASE = 'http://bridge.test';

beforeEach(() => {
  __resetBridgeConnectionCache();
  installFakeShell(async () => ({ mode: 'sidecar', apiBase: BASE }));
});

afterEach(() => {
  removeFakeShell();
  setOnboardingSample(false);
});

const path = (request: RecordedRequest | undefined) => request?.url.slice(BASE.length);

describe('request paths', () => {
  it.each([
    ['getAlerts without a filter', () => getAlerts(), '/api/norv/alerts'],
    [
      'getAlerts with a filter',
      () => getAlerts({ severity: 'critical', sinceHours: 24 }),
      '/api/norv/alerts?severity=critical&sinceHours=24',
    ],
    ['getPartnerMetrics with 0 hours', () => getPartnerMetrics('p1', 0), '/api/norv/partners/p1/metrics'],
    [
      'getPartnerMetrics with hours',
      () => getPartnerMetrics('p1', 6),
      '/api/norv/partners/p1/metrics?sinceHours=6',
    ],
    [
      'getAuditLog with since',
      () => getAuditLog({ interfaceId: 'a b', since: '2026-06-30T00:00:00Z' }),
      '/api/norv/healing/audit?interfaceId=a+b&from=2026-06-30T00%3A00%3A00Z',
    ],
    [
      'getTraces',
      () => getTraces({ patientId: 'MRN 1', controlId: 'C1', limit: 20 }),
      '/api/norv/traces?patient_id=MRN+1&control_id=C1&limit=20',
    ],
    [
      'getDriftTimeline',
      () => getDriftTimeline({ interfaceId: 'i', messageType: '', includeValueLane: true }),
      '/api/norv/network/drift?interfaceId=i&messageType=&includeValueLane=true',
    ],
    [
      'getCodeDistribution',
      () => getCodeDistribution({ interfaceId: 'i', messageType: 'ORU^R01', fieldPath: 'OBX.3', topN: 5 }),
      '/api/norv/network/code-distribution?interfaceId=i&messageType=ORU%5ER01&fieldPath=OBX.3&topN=5',
    ],
    ['deleteSilence', () => deleteSilence('night window/2'), '/api/norv/silences/night%20window%2F2'],
    ['suppressDeviation', () => suppressDeviation('fp#1'), '/api/norv/deviations/fp%231/suppress'],
    // Identifiers that would otherwise change the request's path are encoded.
    [
      'approveReviewItem',
      () => approveReviewItem('../../x', 'me'),
      '/api/norv/healing/rules/..%2F..%2Fx/approve',
    ],
    [
      'resetCircuitBreaker',
      () => resetCircuitBreaker('..'),
      '/api/norv/healing/circuit-breakers/%252E%252E/reset',
    ],
    ['deleteSilence named "."', () => deleteSilence('.'), '/api/norv/silences/%252E'],
    ['deleteSilence named "..."', () => deleteSilence('...'), '/api/norv/silences/...'],
    [
      'getPartnerMetrics with a query in the id',
      () => getPartnerMetrics('p?x=1'),
      '/api/norv/partners/p%3Fx%3D1/metrics',
    ],
  ])('%s', async (_name, call, expected) => {
    const { requests } = stubFetch(() => jsonResponse({ success: true, data: [] }));
    await call();
    expect(path(requests[0])).toBe(expected);
    // The URL parser keeps the path as it was built: no segment is read as "." or "..".
    expect(new URL(requests[0]?.url ?? '').pathname).toBe(expected.split('?')[0]);
  });

  it('leaves an empty orgId out of a report schedule', async () => {
    const { requests } = stubFetch(() => jsonResponse({ success: true }));
    await saveReportSchedule({ name: 'Weekly', orgId: '' });
    await saveReportSchedule({ name: 'Weekly', orgId: 'org-1' });
    expect(requests.map((request) => request.body)).toEqual([
      '{"name":"Weekly"}',
      '{"name":"Weekly","orgId":"org-1"}',
    ]);
  });
});

describe('mapped lists', () => {
  it('maps every alert of a successful answer', async () => {
    stubFetch(() =>
      jsonResponse({
        success: true,
        data: [
          { id: 'a', severity: 'Advisory', timestamp: 'T', summary: 's', errorCount: 1, acknowledged: false },
        ],
      }),
    );
    expect(await getAlerts()).toEqual({
      success: true,
      data: [
        {
          id: 'a',
          severity: 'warning',
          timestamp: 'T',
          interfaceId: '',
          interfaceName: '',
          summary: 's',
          errorCount: 1,
          acknowledged: false,
        },
      ],
    });
  });

  it('reports a list element of the wrong shape as malformed', async () => {
    stubFetch(() => jsonResponse({ success: true, data: [{ id: 'a' }] }));
    expect((await getAlerts()).error?.code).toBe('MALFORMED_RESPONSE');
  });

  it('maps audit records and keeps the first entries up to the limit', async () => {
    const record = (id: string) => ({ id, timestamp: 'T', action: 'Approved', ruleId: 'r', actor: 'ops@x' });
    stubFetch(() => jsonResponse({ success: true, data: [record('1'), record('2'), record('3')] }));
    const envelope = await getAuditLog({ interfaceId: 'lab', limit: 2 });
    expect(envelope.data).toEqual([
      {
        id: '1',
        timestamp: 'T',
        action: 'Approved',
        ruleId: 'r',
        interfaceId: 'lab',
        interfaceName: '',
        deviationFingerprint: '',
        approvedBy: 'ops@x',
        messagesAffected: 0,
        details: '',
      },
      expect.objectContaining({ id: '2' }),
    ]);
  });
});

describe('getMetrics', () => {
  const status = { totalMessagesProcessed: 1200, totalErrors: 12 };
  const dashboard = {
    summary: { avgProcessingMs: 42 },
    throughputSeries: { dataPoints: [{ bucket: 'T1', value: 5 }] },
  };

  it('combines the status and the dashboard', async () => {
    vi.useFakeTimers({ now: new Date('2026-06-30T12:00:00Z'), toFake: ['Date'] });
    const { requests } = stubFetch((request) =>
      jsonResponse({ success: true, data: request.url.includes('/status') ? status : dashboard }),
    );
    expect(await getMetrics('6h')).toEqual({
      success: true,
      data: {
        totalMessagesToday: 1200,
        totalErrorsToday: 12,
        avgProcessingLatencyMs: 42,
        messageVolume: [{ timestamp: 'T1', value: 5 }],
        errorRate: [],
        volumePoints: 1,
      },
    });
    expect(requests.map(path)).toContain('/api/norv/dashboard?since=2026-06-30T06%3A00%3A00.000Z');
    vi.useRealTimers();
  });

  it("reports the status call's error even when the dashboard succeeded", async () => {
    stubFetch((request) =>
      request.url.includes('/status')
        ? jsonResponse({ success: false, error: { code: 'STATUS_DOWN', message: 'no status' } }, 503)
        : jsonResponse({ success: true, data: dashboard }),
    );
    expect(await getMetrics('24h')).toEqual({
      success: false,
      error: { code: 'STATUS_DOWN', message: 'no status' },
    });
  });
});

describe('lists checked record by record', () => {
  const proposal = (id: unknown) => ({
    ruleId: id,
    severity: 'high',
    interfaceId: 'epic-adt',
    deviationDescription: 'PID-3 changed',
    proposedAt: '2026-01-01T10:00:00Z',
  });
  const auditRecord = (id: unknown) => ({
    id,
    timestamp: '2026-01-01T10:00:00Z',
    action: 'Approved',
    ruleId: 'rule-1',
    actor: 'ana',
  });
  const impactReport = (id: unknown) => ({
    id,
    vendor: 'Epic',
    version: '2026.11',
    severity: 'high',
    affectedInstallations: 14,
    affectedPercentage: 8.25,
    firstObserved: '2026-01-01T00:00:00Z',
    lastObserved: '2026-01-02T00:00:00Z',
    changes: [],
    recommendedAction: 'Default RXE.2',
  });

  it.each([
    ['the review queue', proposal, 'ruleId', () => getReviewItems()],
    ['the remediation audit', auditRecord, 'id', () => getHealingAudit()],
    ['the impact reports', impactReport, 'id', () => getImpactReports()],
  ] as const)(
    '%s keeps the records it can read and counts the malformed one',
    async (_name, make, key, call) => {
      stubFetch(() => jsonResponse({ success: true, data: [make('one'), make(7), make('three')] }));
      const answer = await call();
      expect(answer.data?.records.map((record) => (record as Record<string, unknown>)[key])).toEqual([
        'one',
        'three',
      ]);
      expect(answer.data?.skipped).toBe(1);
    },
  );
});

describe('sample mode', () => {
  it('answers the four sample functions from the demonstration data without a request', async () => {
    const { fetchMock } = stubFetch(() => jsonResponse({ success: true }));
    setOnboardingSample(true);
    expect((await getAlerts()).data?.map((alert) => alert.id)).toEqual([
      'demo-alert-1',
      'demo-alert-2',
      'demo-alert-3',
    ]);
    expect((await getAuditLog({ limit: 1 })).data?.map((entry) => entry.id)).toEqual(['demo-audit-1']);
    expect((await getReviewItems()).data?.records.map((item) => item.ruleId)).toEqual([
      'rule-201',
      'rule-202',
    ]);
    expect((await getPlaybooks()).data).toHaveLength(3);
    expect(fetchMock).not.toHaveBeenCalled();
    expect(await savePlaybook({ ...(await getPlaybooks()).data![0]! })).toEqual({
      success: false,
      error: { code: 'ENGINE_GAP', message: 'Remediation playbooks has no Bridge endpoint yet' },
    });
  });

  // The sample queue's rule ids are ids the Bridge may hold: a decision on the sample
  // must never approve or reject the Bridge's own rule.
  it('keeps decisions on the sample queue off the Bridge, and sends them again once it ends', async () => {
    const { fetchMock, requests } = stubFetch(() => jsonResponse({ success: true }));
    setOnboardingSample(true);
    expect(await approveReviewItem('rule-201', 'ops@example.org')).toEqual({ success: true });
    expect(await rejectReviewItem('rule-202', 'ops@example.org', 'not here')).toEqual({ success: true });
    expect(fetchMock).not.toHaveBeenCalled();

    setOnboardingSample(false);
    await approveReviewItem('rule-201', 'ops@example.org');
    expect(requests.map((request) => [request.method, path(request)])).toEqual([
      ['POST', '/api/norv/healing/rules/rule-201/approve'],
    ]);
  });

  it('hands out fresh demonstration lists on every call', async () => {
    setOnboardingSample(true);
    const first = await getAlerts();
    first.data?.splice(0);
    expect((await getAlerts()).data).toHaveLength(3);
  });

  it('gives a demonstration order message whose give code is empty', async () => {
    setOnboardingSample(true);
    const message = (await getAlerts()).data?.[0]?.details?.originalMessage ?? '';
    const segments = message.split('\r');
    expect(segments.map((segment) => segment.slice(0, 3))).toEqual(['MSH', 'PID', 'PV1', 'ORC', 'RXE']);
    expect(segments[0]).toBe('MSH|^~\\&|EPICADT|UH|PHARMACY|UH|20260630101500||RDE^O11|MSG20260630A|P|2.5.1');
    expect(segments[4]?.split('|')[2]).toBe('');
  });
});
