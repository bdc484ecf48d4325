import { beforeEach, describe, expect, it, vi } from 'vitest';
import type * as ClientCore from '@/client-core';
import { alertCase, caseDetail, occurrence } from './fixtures/alert-cases';

const calls: { method: string; path: string; body?: unknown }[] = [];
let answer: unknown = { success: true };

vi.mock('@/client-core', async (importOriginal) => {
  const actual = await importOriginal<typeof ClientCore>();
  const record = (method: string) => async (path: string, body?: unknown) => {
    calls.push(body === undefined ? { method, path } : { method, path, body });
    return answer;
  };
  return { ...actual, get: record('GET'), post: record('POST'), put: record('PUT'), del: record('DELETE') };
});

const client = await import('./alert-case-client');

beforeEach(() => {
  calls.length = 0;
  answer = { success: true };
});

describe('the workbench query string', () => {
  it.each([
    ['an empty query', {}, '/api/norv/alerts/workbench'],
    [
      'empty, undefined and null members',
      { search: '', severity: undefined, ownerId: null, limit: 50 },
      '/api/norv/alerts/workbench?limit=50',
    ],
    [
      'the status list as one form-encoded parameter',
      { status: 'Open,Investigating' },
      '/api/norv/alerts/workbench?status=Open%2CInvestigating',
    ],
    [
      'booleans and numbers as text, in member order',
      { acknowledged: false, limit: 5, search: 'a b&c' },
      '/api/norv/alerts/workbench?acknowledged=false&limit=5&search=a+b%26c',
    ],
  ])('%s', async (_name, query, path) => {
    await client.getAlertCases(query);
    expect(calls[0]?.path).toBe(path);
  });
});

describe('paths', () => {
  it.each([
    ['a case id holding "/" and a blank', () => client.getAlertCase('a/b c'), '/api/norv/alerts/a%2Fb%20c'],
    ['a case id of dots', () => client.getAlertOccurrences('..'), '/api/norv/alerts/%252E%252E/occurrences'],
    ['activity', () => client.getAlertActivity('c?1'), '/api/norv/alerts/c%3F1/activity'],
    ['evidence', () => client.getAlertEvidence('occ#1'), '/api/norv/alert-occurrences/occ%231/evidence'],
    ['members', () => client.getAlertWorkspaceMembers('loc/al'), '/api/norv/workspaces/loc%2Fal/members'],
    ['saved views', () => client.getAlertSavedViews('local'), '/api/norv/workspaces/local/alert-views'],
    [
      'a saved view delete',
      () => client.deleteAlertSavedView('local', 'v/1'),
      '/api/norv/workspaces/local/alert-views/v%2F1',
    ],
  ])('%s', async (_name, call, path) => {
    await call();
    expect(calls[0]?.path).toBe(path);
  });
});

describe('versioned writes', () => {
  const member = { userId: 'u1', displayName: 'Pat Lee', email: 'p@example.org' };
  it.each([
    ['acknowledge', () => client.acknowledgeAlertCase('c1', 7), '/acknowledge', { expectedVersion: 7 }],
    [
      'note',
      () => client.addAlertNote('c1', 'seen', 'v7'),
      '/notes',
      { body: 'seen', expectedVersion: 'v7' },
    ],
    ['assign', () => client.assignAlertCase('c1', member, 7), '/assign', { expectedVersion: 7, ...member }],
    [
      'unassign, version alone',
      () => client.assignAlertCase('c1', null, 7),
      '/assign',
      { expectedVersion: 7 },
    ],
    [
      'status',
      () => client.setAlertStatus('c1', 'Investigating', 7),
      '/status',
      { status: 'Investigating', expectedVersion: 7 },
    ],
    [
      'resolve',
      () => client.resolveAlertCase('c1', 'Other', 'fixed', 7),
      '/resolve',
      { resolutionCode: 'Other', note: 'fixed', expectedVersion: 7 },
    ],
    [
      'silence',
      () => client.silenceAlertCase('c1', 'noisy', '2030-01-01T00:00:00.000Z', 7),
      '/silences',
      { reason: 'noisy', expiresAt: '2030-01-01T00:00:00.000Z', expectedVersion: 7 },
    ],
  ])('%s', async (_name, call, suffix, body) => {
    await call();
    expect(calls[0]).toEqual({ method: 'POST', path: `/api/norv/alerts/c1${suffix}`, body });
    expect(JSON.stringify(calls[0]?.body)).not.toContain('null');
  });

  it('reveal carries the case version; bulk one version per target', async () => {
    await client.revealAlertEvidence('o 1', 3);
    await client.bulkAlertCases('acknowledge', [
      { id: 'a', expectedVersion: 1 },
      { id: 'b', expectedVersion: 2 },
    ]);
    expect(calls).toEqual([
      {
        method: 'POST',
        path: '/api/norv/alert-occurrences/o%201/evidence/reveal',
        body: { expectedVersion: 3 },
      },
      {
        method: 'POST',
        path: '/api/norv/alerts/bulk',
        body: {
          action: 'acknowledge',
          targets: [
            { id: 'a', expectedVersion: 1 },
            { id: 'b', expectedVersion: 2 },
          ],
        },
      },
    ]);
  });
});

describe('the saved-view body', () => {
  it.each([
    ['no statuses', [], undefined],
    ['two statuses', ['Open', 'Investigating'], 'Open,Investigating'],
  ])('is flat, in order, with %s', (_name, statuses, status) => {
    const body = client.savedViewBody({
      name: 'Night',
      visibility: 'Shared',
      query: { limit: 10, statuses, search: 'k+', interfaceIdPrefix: 'epic', from: 'f', to: 't' },
    });
    expect(Object.keys(body)).toEqual([
      'name',
      'visibility',
      'search',
      ...(status ? ['status'] : []),
      'interfaceIdPrefix',
      'from',
      'to',
      'limit',
    ]);
    expect(body.status).toBe(status);
  });

  it('is what create and update send', async () => {
    await client.createAlertSavedView('local', { name: 'A', visibility: 'Private', query: {} });
    await client.updateAlertSavedView('local', 'v 1', { name: 'A', visibility: 'Private', query: {} });
    expect(calls.map((c) => [c.method, c.path, c.body])).toEqual([
      ['POST', '/api/norv/workspaces/local/alert-views', { name: 'A', visibility: 'Private' }],
      ['PUT', '/api/norv/workspaces/local/alert-views/v%201', { name: 'A', visibility: 'Private' }],
    ]);
  });
});

describe('answers', () => {
  it('hands failures through and refuses a payload of another shape', async () => {
    answer = { success: false, error: { code: 'VERSION_CONFLICT', message: 'changed' } };
    expect(await client.acknowledgeAlertCase('c', 1)).toEqual(answer);
    answer = { success: true, data: { items: 'nope', total: 1 } };
    expect((await client.getAlertCases({})).error?.code).toBe('MALFORMED_RESPONSE');
  });
});

describe('one unreadable record costs only itself', () => {
  it('lists the readable cases of a workbench answer and counts the other', async () => {
    const broken = { ...alertCase({ id: 'case-2' }), occurrenceCount: null };
    answer = {
      success: true,
      data: { items: [alertCase({ id: 'case-1' }), broken, alertCase({ id: 'case-3' })], total: 3 },
    };
    const read = await client.getAlertCases({});
    expect(read.data?.items.map((c) => c.id)).toEqual(['case-1', 'case-3']);
    expect(read.data?.total).toBe(3);
    expect(read.data?.skipped).toBe(1);
  });

  it('keeps occurrences and activity whose neighbours are unreadable', async () => {
    answer = { success: true, data: [occurrence({ id: 'o1' }), { id: 7 }, occurrence({ id: 'o3' })] };
    const occurrences = await client.getAlertOccurrences('c');
    expect(occurrences.data?.records.map((o) => o.id)).toEqual(['o1', 'o3']);
    expect(occurrences.data?.skipped).toBe(1);
  });

  it('opens a detail whose occurrence lacks its optional disposition members', async () => {
    const detail = caseDetail();
    const { deliveryState: _d, acknowledgementState: _a, dataClassification: _c, ...bare } = occurrence();
    answer = {
      success: true,
      data: { ...detail, latestOccurrence: bare, findings: [...detail.findings, { rule: null }] },
    };
    const read = await client.getAlertCase('case-1');
    expect(read.success).toBe(true);
    expect(read.data?.latestOccurrence.deliveryState).toBeUndefined();
    expect(read.data?.findings).toHaveLength(1);
  });
});
