import { textBoundNote, type TextBound } from '@/client-core';
import {
  findBrisaSetting,
  settingString,
  type EffectiveAiSettings,
  type ProviderConfigInput,
  type ProviderLocus,
  type ProviderState,
} from '@/assistant';

export type ProviderId =
  'local' | 'openai-compatible' | 'openai' | 'anthropic' | 'openrouter' | 'azure' | 'gemini';
export type LaneId = 'on-device' | 'network' | 'cloud' | 'api';

export const PROVIDERS: readonly { id: ProviderId; label: string; lane: LaneId }[] = [
  { id: 'local', label: 'On-device', lane: 'on-device' },
  { id: 'openai-compatible', label: 'Your infrastructure', lane: 'network' },
  { id: 'openai', label: 'OpenAI', lane: 'api' },
  { id: 'anthropic', label: 'Anthropic', lane: 'api' },
  { id: 'openrouter', label: 'OpenRouter', lane: 'api' },
  { id: 'azure', label: 'Azure OpenAI', lane: 'cloud' },
  { id: 'gemini', label: 'Gemini', lane: 'api' },
];

export const LANES: readonly { id: LaneId; label: string; note: string; defaultProvider: ProviderId }[] = [
  {
    id: 'on-device',
    label: 'On-device',
    note: 'Private and available without network egress',
    defaultProvider: 'local',
  },
  {
    id: 'network',
    label: 'Network',
    note: 'Your infrastructure or in-network endpoint',
    defaultProvider: 'openai-compatible',
  },
  {
    id: 'cloud',
    label: 'Cloud',
    note: 'Managed cloud deployment with an explicit boundary',
    defaultProvider: 'azure',
  },
  {
    id: 'api',
    label: 'API',
    note: 'Bring a provider key for direct model access',
    defaultProvider: 'openai',
  },
];

const KEY_PROVIDERS: readonly ProviderId[] = ['openai', 'anthropic', 'openrouter', 'gemini', 'azure'];
const ENDPOINT_PROVIDERS: readonly ProviderId[] = ['openai-compatible', 'azure'];
export const CAPABILITY_TEST_PROVIDERS: readonly ProviderId[] = ['openai-compatible', 'openrouter'];

export function isProviderId(value: unknown): value is ProviderId {
  return PROVIDERS.some((provider) => provider.id === value);
}

export function providerLabel(id: ProviderId): string {
  return PROVIDERS.find((provider) => provider.id === id)?.label ?? id;
}

export function laneOf(id: ProviderId): LaneId {
  return PROVIDERS.find((provider) => provider.id === id)?.lane ?? 'on-device';
}

export const needsEndpoint = (id: ProviderId) => ENDPOINT_PROVIDERS.includes(id);
export const needsKey = (id: ProviderId) => KEY_PROVIDERS.includes(id);

/** The provider in force: "provider.active", with "ollama" read as the on-device provider. */
export function activeProviderId(settings: EffectiveAiSettings | null): ProviderId {
  const value = settingString(findBrisaSetting(settings, 'provider.active'));
  if (value === 'ollama') return 'local';
  return isProviderId(value) ? value : 'local';
}

/** The providers the active-provider setting allows; all of them when it names no list. */
export function allowedProviders(settings: EffectiveAiSettings | null): ReadonlySet<ProviderId> {
  const allowed = findBrisaSetting(settings, 'provider.active')?.authority.allowedValues;
  if (allowed === undefined) return new Set(PROVIDERS.map((provider) => provider.id));
  return new Set(
    allowed.map((value) => (value === 'ollama' ? 'local' : value)).filter((value) => isProviderId(value)),
  );
}

export function providerState(
  settings: EffectiveAiSettings | null,
  id: ProviderId,
): ProviderState | undefined {
  return settings?.providers.find((provider) => provider.id === id);
}

const providerSetting = (settings: EffectiveAiSettings | null, id: ProviderId, name: string) =>
  findBrisaSetting(settings, `provider.${id}.${name}`);

export function hasStoredCredential(settings: EffectiveAiSettings | null, id: ProviderId): boolean {
  return settingString(providerSetting(settings, id, 'credential')) === 'present';
}

export interface ProviderWriteAccess {
  isWritable: boolean;
  lockReason?: string;
}

/** Whether the user may configure a provider here, and the lock reason when not. */
export function providerWriteAccess(
  settings: EffectiveAiSettings | null,
  id: ProviderId,
): ProviderWriteAccess {
  const lockOf = (name: string) => providerSetting(settings, id, name)?.authority.lockReason;
  const isWritable =
    id === 'local'
      ? findBrisaSetting(settings, 'provider.active')?.authority.writable !== false
      : ['model', 'credential', 'endpoint', 'deployment'].every(
          (name) => providerSetting(settings, id, name)?.authority.writable !== false,
        );
  if (isWritable) return { isWritable };
  const lockReason =
    id === 'local'
      ? findBrisaSetting(settings, 'provider.active')?.authority.lockReason
      : (lockOf('credential') ?? lockOf('model'));
  return { isWritable, lockReason };
}

/** Whether one field's own setting lets the user change it. */
export function isFieldWritable(settings: EffectiveAiSettings | null, id: ProviderId, name: string): boolean {
  const key = id === 'local' ? 'provider.active' : `provider.${id}.${name}`;
  return findBrisaSetting(settings, key)?.authority.writable !== false;
}

/** What the user has typed for the selected provider; the credential never leaves this form but in the write. */
export interface ProviderForm {
  credential: string;
  model: string;
  endpoint: string;
  deployment: string;
  locus: ProviderLocus;
}

export const EMPTY_PROVIDER_FORM: ProviderForm = {
  credential: '',
  model: '',
  endpoint: '',
  deployment: '',
  locus: 'in-network',
};

/** The declared location a provider starts from: cloud only when it says so. */
export function initialLocus(state: ProviderState | undefined): ProviderLocus {
  return state?.locus === 'cloud' ? 'cloud' : 'in-network';
}

const typed = (text: string) => text.trim() !== '';

export type ProviderTextField = 'credential' | 'model' | 'endpoint' | 'deployment';

// Every value travels in the provider write's JSON body.
const FIELD_BOUNDS: Record<ProviderTextField, TextBound> = {
  credential: { carrier: 'body', what: 'Credentials', to: 'save' },
  model: { carrier: 'body', what: 'Model names', to: 'save' },
  endpoint: { carrier: 'body', what: 'Endpoints', to: 'save' },
  deployment: { carrier: 'body', what: 'Deployment names', to: 'save' },
};

/** What a field says of a value too long to send; null for any other value. */
export function providerFieldNote(form: ProviderForm, field: ProviderTextField): string | null {
  return textBoundNote(form[field].trim(), FIELD_BOUNDS[field]);
}

export function mainButtonLabel(id: ProviderId, state: ProviderState | undefined): string {
  if (id === 'local') return 'Use on-device';
  return state?.configured ? 'Save & use' : 'Configure & use';
}

/** Whether the main button may save: writable, and every value the provider needs typed or already known. */
export function canSaveProvider(
  settings: EffectiveAiSettings | null,
  id: ProviderId,
  form: ProviderForm,
): boolean {
  if (!providerWriteAccess(settings, id).isWritable) return false;
  const fields = Object.keys(FIELD_BOUNDS) as ProviderTextField[];
  if (fields.some((field) => providerFieldNote(form, field) !== null)) return false;
  const state = providerState(settings, id);
  if (needsEndpoint(id) && !typed(form.endpoint) && !state?.endpointSummary) return false;
  if (id === 'openai-compatible' && !typed(form.model) && !state?.model) return false;
  if (id === 'azure' && !typed(form.deployment) && !state?.deployment) return false;
  if (needsKey(id) && !typed(form.credential) && !hasStoredCredential(settings, id)) return false;
  return true;
}

/** The provider write: only what was typed, the declared location always for the endpoint providers. */
export function providerConfigInput(id: ProviderId, form: ProviderForm): ProviderConfigInput {
  const input: ProviderConfigInput = { provider: id };
  if (id === 'local') {
    if (typed(form.model)) input.model = form.model.trim();
    return input;
  }
  if (typed(form.credential)) input.apiKey = form.credential.trim();
  if (id !== 'azure' && typed(form.model)) input.model = form.model.trim();
  if (needsEndpoint(id)) {
    if (typed(form.endpoint)) input.endpoint = form.endpoint.trim();
    input.locus = form.locus;
  }
  if (id === 'azure' && typed(form.deployment)) input.deployment = form.deployment.trim();
  return input;
}
