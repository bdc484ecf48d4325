import { describe, expect, it, vi } from 'vitest';
import { createAISettingsClient, type AISettingsClient } from './ai-settings-client';
import { buildBrisaSettingsHref, readBrisaReturnTarget } from './settings-links';

interface Sent {
  url: string;
  method: string;
  headers: Record<string, string>;
  body: unknown;
}

function clientAnswering(respond: () => Response = () => Response.json({ success: true, data: {} })) {
  const sent: Sent[] = [];
  const fetchFunction = vi.fn(async (url: string, init: RequestInit) => {
    sent.push({
      url,
      method: init.method ?? 'GET',
      headers: Object.fromEntries(new Headers(init.headers).entries()),
      body: typeof init.body === 'string' ? JSON.parse(init.body) : undefined,
    });
    return respond();
  });
  const client = createAISettingsClient({
    resolveBridgeBase: async () => 'http://127.0.0.1:5100/',
    fetch: fetchFunction,
  });
  return { client, sent };
}

const BASE = 'http://127.0.0.1:5100';
const JSON_TYPE = { 'content-type': 'application/json' };
const BEARER = { authorization: 'Bearer tok en' };

const METHODS: Array<
  [string, (client: AISettingsClient) => Promise<unknown>, Omit<Sent, 'body'> & { body?: unknown }]
> = [
  [
    'getEffective',
    (c) => c.getEffective(),
    { method: 'GET', url: '/api/ai/settings/effective', headers: {} },
  ],
  [
    'getCapabilities',
    (c) => c.getCapabilities(),
    { method: 'GET', url: '/api/ai/capabilities', headers: {} },
  ],
  [
    'evaluateTopology',
    (c) =>
      c.evaluateTopology({
        product: 'norv',
        dataClass: 'D0',
        requiredContextTokens: 0,
        reservedContextTokens: 2048,
        approvalGranted: false,
        backgroundRequested: false,
        capabilityId: 'shared.brisa-run',
      }),
    {
      method: 'POST',
      url: '/api/ai/topology/verdict',
      headers: JSON_TYPE,
      body: {
        product: 'norv',
        dataClass: 'D0',
        requiredContextTokens: 0,
        reservedContextTokens: 2048,
        approvalGranted: false,
        backgroundRequested: false,
        capabilityId: 'shared.brisa-run',
      },
    },
  ],
  [
    'configureProvider',
    (c) => c.configureProvider({ provider: 'openai', apiKey: 'k' }),
    { method: 'PUT', url: '/api/ai/config', headers: JSON_TYPE, body: { provider: 'openai', apiKey: 'k' } },
  ],
  [
    'removeCredential',
    (c) => c.removeCredential('open/ai', 'r 1&2'),
    {
      method: 'DELETE',
      url: '/api/ai/config/providers/open%2Fai/credential?expectedRevision=r%201%262',
      headers: {},
    },
  ],
  [
    'testConnection',
    (c) => c.testConnection('local'),
    { method: 'POST', url: '/api/ai/config/providers/local/test-connection', headers: {} },
  ],
  [
    'testCapability',
    (c) => c.testCapability('local', 'r1'),
    {
      method: 'POST',
      url: '/api/ai/config/probe',
      headers: JSON_TYPE,
      body: { provider: 'local', expectedRevision: 'r1' },
    },
  ],
  [
    'revealTarget',
    (c) => c.revealTarget('azure'),
    {
      method: 'POST',
      url: '/api/ai/config/providers/azure/target/reveal',
      headers: JSON_TYPE,
      body: { acknowledgePrivateTarget: true },
    },
  ],
  [
    'setAutonomy',
    (c) => c.setAutonomy('read-only', ''),
    {
      method: 'PUT',
      url: '/api/ai/config/autonomy',
      headers: JSON_TYPE,
      body: { maxAutonomy: 'read-only', expectedRevision: '' },
    },
  ],
  [
    'setCapabilityOverride',
    (c) => c.setCapabilityOverride(true, 'r1'),
    {
      method: 'PUT',
      url: '/api/ai/config/agent-override',
      headers: JSON_TYPE,
      body: { enabled: true, expectedRevision: 'r1' },
    },
  ],
  [
    'setOperations',
    (c) =>
      c.setOperations(
        {
          maxSteps: 5,
          maxWallClockSeconds: 600,
          maxConcurrentBackground: 1,
          retentionDays: 30,
          maxThreads: 50,
        },
        'r1',
      ),
    {
      method: 'PUT',
      url: '/api/ai/config/operations',
      headers: JSON_TYPE,
      body: {
        maxSteps: 5,
        maxWallClockSeconds: 600,
        maxConcurrentBackground: 1,
        retentionDays: 30,
        maxThreads: 50,
        expectedRevision: 'r1',
      },
    },
  ],
  [
    'configureHostedInference',
    (c) =>
      c.configureHostedInference(
        { model: 'automatic', workspaceId: 'w', workspaceAdminAuthorized: false },
        'r1',
      ),
    {
      method: 'PUT',
      url: '/api/ai/settings/hosted-inference',
      headers: JSON_TYPE,
      body: { model: 'automatic', workspaceId: 'w', workspaceAdminAuthorized: false, expectedRevision: 'r1' },
    },
  ],
  [
    'stopAllRuns',
    (c) => c.stopAllRuns(),
    { method: 'POST', url: '/api/ai/agent-runs/stop-all', headers: {} },
  ],
  [
    'exportSupportBundle',
    (c) => c.exportSupportBundle(),
    { method: 'POST', url: '/api/ai/settings/support-bundle', headers: {} },
  ],
  ['getAdminStatus', (c) => c.getAdminStatus(), { method: 'GET', url: '/api/ai/admin/status', headers: {} }],
  [
    'listAdminOrganizations',
    (c) => c.listAdminOrganizations('tok en'),
    { method: 'GET', url: '/api/ai/admin/organizations', headers: BEARER },
  ],
  [
    'enrollAdmin',
    (c) => c.enrollAdmin({ tenantId: 't1', displayName: 'Night desk', accessToken: 'tok en' }),
    {
      method: 'POST',
      url: '/api/ai/admin/enrollment/start',
      headers: { ...JSON_TYPE, ...BEARER },
      body: { tenantId: 't1', displayName: 'Night desk' },
    },
  ],
  ['syncAdmin', (c) => c.syncAdmin(), { method: 'POST', url: '/api/ai/admin/sync', headers: {} }],
  [
    'disconnectAdmin',
    (c) => c.disconnectAdmin(),
    { method: 'DELETE', url: '/api/ai/admin/enrollment', headers: {} },
  ],
];

describe('the assistant settings client', () => {
  it.each(METHODS)('%s sends its own request', async (_name, call, expected) => {
    const { client, sent } = clientAnswering();
    await call(client);
    expect(sent).toEqual([{ body: undefined, ...expected, url: BASE + expected.url }]);
  });

  it('reports an empty 204 as a malformed answer naming the status', async () => {
    const { client } = clientAnswering(() => new Response(null, { status: 204 }));
    expect(await client.disconnectAdmin()).toEqual({
      success: false,
      error: {
        code: 'MALFORMED_RESPONSE',
        message: 'The Bridge returned an unexpected response (HTTP 204 body is not JSON)',
      },
    });
  });

  it('reads an error envelope whatever the status, and a failed send as unreachable', async () => {
    const conflict = { code: 'SETTINGS_REVISION_CONFLICT', message: 'Someone changed these settings.' };
    const { client } = clientAnswering(() =>
      Response.json({ success: false, error: conflict }, { status: 409 }),
    );
    expect(await client.setAutonomy('advisory', 'old')).toEqual({ success: false, error: conflict });

    const broken = createAISettingsClient({
      resolveBridgeBase: async () => BASE,
      fetch: () => Promise.reject(new TypeError('fetch failed')),
    });
    expect((await broken.getEffective()).error).toEqual({
      code: 'NETWORK_ERROR',
      message: "Can't reach the Bridge",
    });
  });

  it('refuses a verdict with an extra member or another schema version', async () => {
    const verdict = { schemaVersion: '1.1' };
    const { client } = clientAnswering(() => Response.json({ success: true, data: verdict }));
    const envelope = await client.evaluateTopology({} as never);
    expect(envelope.error?.code).toBe('MALFORMED_RESPONSE');
  });
});

describe('links into the settings and back', () => {
  it.each([
    ['/alerts?view=open#row-3', '/settings?tab=ai&returnTo=%2Falerts%3Fview%3Dopen%23row-3'],
    ['/', '/settings?tab=ai&returnTo=%2F'],
    ['', '/settings?tab=ai'],
    ['//evil.example/x', '/settings?tab=ai'],
    ['/\\evil.example/x', '/settings?tab=ai'],
    ['/settings?tab=general', '/settings?tab=ai'],
    ['/settings-old', '/settings?tab=ai'],
    ['alerts', '/settings?tab=ai'],
    ['https://evil.example/', '/settings?tab=ai'],
  ])('from %j links to %s', (path, href) => {
    expect(buildBrisaSettingsHref(path)).toBe(href);
  });

  it('reads back the return target it wrote, normalised', () => {
    const returnTo = new URLSearchParams(buildBrisaSettingsHref('/traces/../alerts?x=1').split('?')[1]).get(
      'returnTo',
    );
    expect(readBrisaReturnTarget(returnTo)).toBe('/alerts?x=1');
    expect(readBrisaReturnTarget(null)).toBeUndefined();
  });
});
