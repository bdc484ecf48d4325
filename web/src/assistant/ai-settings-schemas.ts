import { z } from 'zod';

const effectiveSettingSchema = z
  .object({
    key: z.string(),
    valueType: z.string(),
    effectiveScope: z.string(),
    value: z.unknown().optional(),
    provenance: z.object({ kind: z.string(), sourceReference: z.string() }).passthrough(),
    authority: z
      .object({
        writable: z.boolean(),
        writer: z.string(),
        persistence: z.string(),
        allowedValues: z.array(z.unknown()).optional(),
        allowedRange: z.object({ minimum: z.number(), maximum: z.number() }).passthrough().optional(),
        lockReason: z.string().optional(),
      })
      .passthrough(),
    redaction: z.object({ class: z.string(), masked: z.boolean(), revealAllowed: z.boolean() }).passthrough(),
    enforcement: z.object({ state: z.string(), owner: z.string() }).passthrough(),
  })
  .passthrough();

const providerStateSchema = z
  .object({
    id: z.string(),
    active: z.boolean(),
    isLocal: z.boolean().optional(),
    locus: z.string().optional(),
    model: z.string().optional(),
    endpointSummary: z.string().optional(),
    deployment: z.string().optional(),
    configured: z.boolean().optional(),
  })
  .passthrough();

const settingsActionSchema = z
  .object({ id: z.string(), label: z.string(), available: z.boolean(), reason: z.string().optional() })
  .passthrough();

const organizationPolicySchema = z
  .object({
    present: z.boolean(),
    invalid: z.boolean(),
    managementMode: z.string().optional(),
    freshness: z.string().optional(),
    issuer: z.string().optional(),
    revision: z.string().optional(),
    deviceStatus: z.string().optional(),
    signature: z.string().optional(),
    managedAiAvailable: z.boolean().optional(),
    error: z.string().optional(),
    sourcePath: z.string().optional(),
  })
  .passthrough();

/** The Bridge's effective assistant configuration, with the revision every write names. */
export const effectiveAiSettingsSchema = z
  .object({
    contractVersion: z.number(),
    revision: z.string(),
    resolvedAt: z.string(),
    settings: z.array(effectiveSettingSchema),
    providers: z.array(providerStateSchema),
    actions: z.array(settingsActionSchema),
    policy: organizationPolicySchema,
  })
  .passthrough();

const nullableText = z.string().nullable().optional();

export const aiAdminStatusSchema = z
  .object({
    featureEnabled: z.boolean(),
    managementMode: z.string(),
    enrolled: z.boolean(),
    tenantId: nullableText,
    deviceId: nullableText,
    deviceName: nullableText,
    deviceStatus: nullableText,
    keyProtection: nullableText,
    policyFreshness: nullableText,
    refreshAfter: nullableText,
    offlineGraceUntil: nullableText,
    lastSyncedAt: nullableText,
    reasonCode: nullableText,
    message: nullableText,
    policyRevision: z.number().nullable().optional(),
  })
  .passthrough();

export const aiOrganizationSchema = z
  .object({ id: z.string(), name: z.string(), slug: z.string(), role: z.string() })
  .passthrough();

export type EffectiveAiSettings = z.infer<typeof effectiveAiSettingsSchema>;
export type EffectiveSetting = z.infer<typeof effectiveSettingSchema>;
export type ProviderState = z.infer<typeof providerStateSchema>;
export type SettingsAction = z.infer<typeof settingsActionSchema>;
export type OrganizationPolicyState = z.infer<typeof organizationPolicySchema>;
export type AiAdminStatus = z.infer<typeof aiAdminStatusSchema>;
export type AiOrganization = z.infer<typeof aiOrganizationSchema>;

export interface SettingsResult {
  success: boolean;
  message: string;
  value?: string;
}

export function findBrisaSetting(
  settings: EffectiveAiSettings | null | undefined,
  key: string,
): EffectiveSetting | undefined {
  return settings?.settings.find((setting) => setting.key === key);
}

export function settingString(setting: EffectiveSetting | undefined): string | undefined {
  return typeof setting?.value === 'string' ? setting.value : undefined;
}

export function settingBoolean(setting: EffectiveSetting | undefined): boolean {
  return setting?.value === true;
}

export function settingNumber(setting: EffectiveSetting | undefined, fallback: number): number {
  const value = setting?.value;
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
}
