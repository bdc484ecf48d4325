import { z } from 'zod';
import {
  createBridgeRequester,
  resolveBridgeBase,
  type BridgeEnvelope,
  type FetchFunction,
} from '@/client-core';
import { aiCapabilityCatalogSchema, brisaTopologyVerdictSchema } from './topology-verdict';
import type { AiCapabilityCatalog, TopologyVerdict, TopologyVerdictRequest } from './topology-verdict';
import {
  aiAdminStatusSchema,
  aiOrganizationSchema,
  effectiveAiSettingsSchema,
  type AiAdminStatus,
  type AiOrganization,
  type EffectiveAiSettings,
} from './ai-settings-schemas';

export type ProviderLocus = 'in-network' | 'cloud';

export interface ProviderConfigInput {
  provider: string;
  apiKey?: string;
  model?: string;
  endpoint?: string;
  locus?: ProviderLocus;
  deployment?: string;
  expectedRevision?: string;
}

export interface OperationsValues {
  maxSteps: number;
  maxWallClockSeconds: number;
  maxConcurrentBackground: number;
  retentionDays: number;
  maxThreads: number;
}

export interface HostedInferenceValues {
  model: string;
  workspaceId: string;
  workspaceAdminAuthorized: boolean;
}

export interface EnrollAdminInput {
  tenantId: string;
  displayName: string;
  accessToken: string;
}

export type MaxAutonomy = 'advisory' | 'read-only' | 'approved-writes';

export interface AISettingsClient {
  getEffective(): Promise<BridgeEnvelope<EffectiveAiSettings>>;
  getCapabilities(): Promise<BridgeEnvelope<AiCapabilityCatalog>>;
  evaluateTopology(request: TopologyVerdictRequest): Promise<BridgeEnvelope<TopologyVerdict>>;
  configureProvider(input: ProviderConfigInput): Promise<BridgeEnvelope<unknown>>;
  removeCredential(provider: string, revision: string): Promise<BridgeEnvelope<unknown>>;
  testConnection(provider: string): Promise<BridgeEnvelope<unknown>>;
  testCapability(provider: string, revision: string): Promise<BridgeEnvelope<unknown>>;
  revealTarget(provider: string): Promise<BridgeEnvelope<unknown>>;
  setAutonomy(maxAutonomy: string, revision: string): Promise<BridgeEnvelope<unknown>>;
  setCapabilityOverride(enabled: boolean, revision: string): Promise<BridgeEnvelope<unknown>>;
  setOperations(values: OperationsValues, revision: string): Promise<BridgeEnvelope<EffectiveAiSettings>>;
  configureHostedInference(
    values: HostedInferenceValues,
    revision: string,
  ): Promise<BridgeEnvelope<EffectiveAiSettings>>;
  stopAllRuns(): Promise<BridgeEnvelope<unknown>>;
  exportSupportBundle(): Promise<BridgeEnvelope<unknown>>;
  getAdminStatus(): Promise<BridgeEnvelope<AiAdminStatus>>;
  listAdminOrganizations(accessToken: string): Promise<BridgeEnvelope<AiOrganization[]>>;
  enrollAdmin(input: EnrollAdminInput): Promise<BridgeEnvelope<AiAdminStatus>>;
  syncAdmin(): Promise<BridgeEnvelope<AiAdminStatus>>;
  disconnectAdmin(): Promise<BridgeEnvelope<unknown>>;
}

export interface AISettingsClientOptions {
  resolveBridgeBase: () => Promise<string>;
  fetch?: FetchFunction;
}

const segment = (value: string) => encodeURIComponent(value);
const bearer = (token: string) => ({ Authorization: `Bearer ${token}` });

/** The client for the Bridge's assistant settings; every method resolves to an envelope. */
export function createAISettingsClient(options: AISettingsClientOptions): AISettingsClient {
  const { resolveBridgeBase: resolveBase, fetch: fetchFunction } = options;
  const request = createBridgeRequester(
    fetchFunction
      ? { resolveBridgeBase: resolveBase, fetch: fetchFunction }
      : { resolveBridgeBase: resolveBase },
  );
  // The requester checks the payload against the schema, so the envelope's type can be narrowed.
  const typed = <T>(envelope: Promise<BridgeEnvelope<unknown>>) => envelope as Promise<BridgeEnvelope<T>>;
  const providerPath = (provider: string) => `/api/ai/config/providers/${segment(provider)}`;

  return {
    getEffective: () =>
      typed(
        request({ method: 'GET', path: '/api/ai/settings/effective', schema: effectiveAiSettingsSchema }),
      ),
    getCapabilities: () =>
      typed(request({ method: 'GET', path: '/api/ai/capabilities', schema: aiCapabilityCatalogSchema })),
    evaluateTopology: (body) =>
      typed(
        request({
          method: 'POST',
          path: '/api/ai/topology/verdict',
          body,
          schema: brisaTopologyVerdictSchema,
        }),
      ),
    configureProvider: (input) => request({ method: 'PUT', path: '/api/ai/config', body: input }),
    removeCredential: (provider, revision) =>
      request({
        method: 'DELETE',
        path: `${providerPath(provider)}/credential?expectedRevision=${encodeURIComponent(revision)}`,
      }),
    testConnection: (provider) =>
      request({ method: 'POST', path: `${providerPath(provider)}/test-connection` }),
    testCapability: (provider, revision) =>
      request({
        method: 'POST',
        path: '/api/ai/config/probe',
        body: { provider, expectedRevision: revision },
      }),
    revealTarget: (provider) =>
      request({
        method: 'POST',
        path: `${providerPath(provider)}/target/reveal`,
        body: { acknowledgePrivateTarget: true },
      }),
    setAutonomy: (maxAutonomy, revision) =>
      request({
        method: 'PUT',
        path: '/api/ai/config/autonomy',
        body: { maxAutonomy, expectedRevision: revision },
      }),
    setCapabilityOverride: (enabled, revision) =>
      request({
        method: 'PUT',
        path: '/api/ai/config/agent-override',
        body: { enabled, expectedRevision: revision },
      }),
    setOperations: (values, revision) =>
      typed(
        request({
          method: 'PUT',
          path: '/api/ai/config/operations',
          body: { ...values, expectedRevision: revision },
          schema: effectiveAiSettingsSchema,
        }),
      ),
    configureHostedInference: (values, revision) =>
      typed(
        request({
          method: 'PUT',
          path: '/api/ai/settings/hosted-inference',
          body: { ...values, expectedRevision: revision },
          schema: effectiveAiSettingsSchema,
        }),
      ),
    stopAllRuns: () => request({ method: 'POST', path: '/api/ai/agent-runs/stop-all' }),
    exportSupportBundle: () => request({ method: 'POST', path: '/api/ai/settings/support-bundle' }),
    getAdminStatus: () =>
      typed(request({ method: 'GET', path: '/api/ai/admin/status', schema: aiAdminStatusSchema })),
    listAdminOrganizations: (accessToken) =>
      typed(
        request({
          method: 'GET',
          path: '/api/ai/admin/organizations',
          headers: bearer(accessToken),
          schema: z.array(aiOrganizationSchema),
        }),
      ),
    enrollAdmin: ({ tenantId, displayName, accessToken }) =>
      typed(
        request({
          method: 'POST',
          path: '/api/ai/admin/enrollment/start',
          body: { tenantId, displayName },
          headers: bearer(accessToken),
          schema: aiAdminStatusSchema,
        }),
      ),
    syncAdmin: () =>
      typed(request({ method: 'POST', path: '/api/ai/admin/sync', schema: aiAdminStatusSchema })),
    disconnectAdmin: () => request({ method: 'DELETE', path: '/api/ai/admin/enrollment' }),
  };
}

/** The page's one settings client. */
export const aiSettingsClient: AISettingsClient = createAISettingsClient({ resolveBridgeBase });
