import type { AssistantMode } from '../copilot-ui-store';
import { readBrisaReturnTarget } from '../settings-links';
import type { TopologyVerdict } from '../topology-verdict';
import type { AgentCapability, AgentModeState, AiConfig, GuidePlaybook, PanelRead } from './panel-reads';

export interface ModeSpec {
  id: AssistantMode;
  label: string;
  hint: string;
  emptyHint: string;
  placeholder: string;
  chips: readonly string[];
}

export const MODES: readonly ModeSpec[] = [
  {
    id: 'ask',
    label: 'Ask',
    hint: 'Ask a question about your work',
    emptyHint: 'Ask about interface health, traffic patterns, alerts, or the current view.',
    placeholder: 'Ask a question about monitoring or the alert in view…',
    chips: ['What should I watch on this interface?', 'What do these alerts have in common?'],
  },
  {
    id: 'explain',
    label: 'Explain',
    hint: 'Separate concrete findings from interpretation',
    emptyHint: 'Ask Brisa to explain an alert, field change, or interface pattern.',
    placeholder: 'What should Brisa explain about this alert?',
    chips: ['Explain this alert', 'Why did this alert fire?', 'What does this trace show?'],
  },
  {
    id: 'guide',
    label: 'Guide',
    hint: 'Follow a bounded product playbook with checkpoints',
    emptyHint: 'Ask for guidance on reviewing an interface or alert.',
    placeholder: 'What guidance do you need?',
    chips: [],
  },
  {
    id: 'run',
    label: 'Run',
    hint: 'Plan, approve, and execute the tools available here',
    emptyHint: 'Describe the bounded monitoring investigation you want to run.',
    placeholder: 'Describe the investigation you want…',
    chips: [
      'Cluster these alerts into likely root causes',
      'Explain the baseline drift on this interface',
      'Trace this control id across the pipeline',
      'Build an evidence pack for this incident',
      'Draft a remediation for this alert',
    ],
  },
];

export const modeSpec = (id: AssistantMode): ModeSpec => MODES.find((mode) => mode.id === id) ?? MODES[0]!;

export const plural = (count: number, one: string, many: string) => `${count}${count === 1 ? one : many}`;

// ---- provider and residency -------------------------------------------------

const CLOUD_PROVIDERS = ['openai', 'anthropic', 'openrouter', 'openai-compatible', 'azure', 'gemini'];

export interface ProviderSummary {
  id?: string;
  isLocal: boolean;
  cloudEgressAllowed: boolean;
  hasApiKey: boolean;
  declaredLocus?: string;
  model?: string;
}

export function providerSummary(config: AiConfig): ProviderSummary {
  const active = config.activeProvider;
  const entry = active ? config.providers?.[active] : undefined;
  return {
    id: active && CLOUD_PROVIDERS.includes(active) ? active : undefined,
    isLocal: config.activeIsLocal === true,
    cloudEgressAllowed: config.cloudEgressAllowed !== false,
    hasApiKey: entry?.hasApiKey === true,
    declaredLocus: entry?.declaredLocus,
    model: entry?.model,
  };
}

/**
 * Whether no model provider can answer. An endpoint of the user's own declared inside
 * their network needs no key (the settings configure it without one), so lacking one
 * does not block it; declared cloud-hosted, it needs a key like every other cloud provider.
 */
export function isPanelBlocked(config: PanelRead<AiConfig>, localModelAvailable: boolean): boolean {
  if (config.state !== 'ok') return !localModelAvailable;
  const provider = providerSummary(config.data);
  if (provider.isLocal) return !localModelAvailable;
  if (!provider.cloudEgressAllowed) return true;
  if (provider.id === 'openai-compatible' && provider.declaredLocus !== 'cloud') return false;
  return !provider.hasApiKey;
}

/**
 * Why the on-device model status could not be read, when the panel's readiness hangs on it:
 * the active provider is on-device, or the configuration naming it was not read. A failed
 * read says nothing about whether a model is pulled, so it must not pass for "no provider".
 */
export function localStatusFailure(
  config: PanelRead<AiConfig>,
  status: PanelRead<unknown>,
): string | undefined {
  if (status.state !== 'failed') return undefined;
  const dependsOnLocal = config.state !== 'ok' || providerSummary(config.data).isLocal;
  return dependsOnLocal ? status.error : undefined;
}

/**
 * Whether the panel's readiness still waits on a read: the configuration naming the provider,
 * or the on-device model status while the provider is on-device. Until then nothing says
 * whether a provider is ready, so a blocked panel is checking, not without a provider.
 */
export function isReadinessPending(config: PanelRead<AiConfig>, status: PanelRead<unknown>): boolean {
  if (config.state === 'pending') return true;
  return status.state === 'pending' && (config.state !== 'ok' || providerSummary(config.data).isLocal);
}

export type Residency = 'on-device' | 'in-network' | 'cloud';

/** Where chats run; none until the configuration was read, so no claim is made before. */
export function residencyOf(config: PanelRead<AiConfig>): Residency | undefined {
  if (config.state !== 'ok') return undefined;
  const provider = providerSummary(config.data);
  if (provider.isLocal) return 'on-device';
  if (provider.id === 'openai-compatible') return provider.declaredLocus === 'cloud' ? 'cloud' : 'in-network';
  return 'cloud';
}

const PROVIDER_NAMES: Readonly<Record<string, string>> = {
  openai: 'OpenAI',
  anthropic: 'Anthropic',
  openrouter: 'OpenRouter',
  'openai-compatible': 'Cloud',
  azure: 'Azure OpenAI',
  gemini: 'Gemini',
};

export function badgeTexts(
  residency: Residency | undefined,
  providerId?: string,
): { name: string; detail: string } {
  if (residency === 'on-device') return { name: 'On-device', detail: 'No PHI leaves this device' };
  if (residency === 'in-network')
    return { name: 'In-network', detail: 'Declared in-network — stays on your network' };
  if (residency === 'cloud')
    return { name: (providerId && PROVIDER_NAMES[providerId]) || 'Cloud', detail: 'Cloud BYOK' };
  return { name: 'Provider', detail: 'Checking where inference runs' };
}

export function healthSummary(capability: AgentCapability | undefined): string | undefined {
  if (!capability) return undefined;
  if (capability.capable === false) return 'run gated';
  return capability.degraded ? 'run ready (degraded)' : 'run ready';
}

// ---- posture ---------------------------------------------------------------

export interface PostureSupport {
  supported: boolean;
  engineOnlyCapable?: boolean;
  reason?: string;
}

export function guideSupport(playbooks: PanelRead<{ playbooks: GuidePlaybook[] }>): PostureSupport {
  if (playbooks.state === 'pending') {
    return { supported: false, reason: 'Checking this build for installed first-party playbooks…' };
  }
  if (playbooks.state === 'failed') {
    return {
      supported: false,
      reason:
        'The Bridge did not return the Norv playbook catalog, so Guide stays closed. Deterministic monitoring and alerting remain available in the product panels.',
    };
  }
  const list = playbooks.data.playbooks;
  if (list.length === 0) {
    return {
      supported: false,
      reason: 'No first-party Norv investigation playbook is installed in this build yet.',
    };
  }
  return {
    supported: true,
    engineOnlyCapable: list.some((book) => book.supportedExecutionBands.includes('C0')),
  };
}

export interface PostureOption {
  id: AssistantMode;
  label: string;
  hint: string;
  available: boolean;
  reason?: string;
  reasonCode?: string;
  remedyLabel?: string;
  remedyHref?: string;
  /** Reads again what could not be read; offered in place of a link. */
  onRetry?: () => void;
  band?: string;
}

export interface VerdictState {
  interpretation?: TopologyVerdict;
  run?: TopologyVerdict;
  loading: boolean;
  error?: string;
}

export interface PostureInputs {
  support: Partial<Record<AssistantMode, PostureSupport>>;
  verdicts: VerdictState | null;
  blocked: boolean;
  /** Set while readiness hangs on a read that has not answered yet. */
  isReadinessPending?: boolean;
  /** Set when readiness hangs on an on-device model status that could not be read. */
  localStatusFailure?: { reason: string; onRetry: () => void };
  agentCapability?: AgentCapability;
  agentMode?: AgentModeState;
  settingsHref: string;
}

const NO_PLAYBOOK = 'This product does not expose a guided playbook here yet.';
const NO_VERDICT = 'The execution host did not return an admission verdict.';
const ENGINE_ONLY = 'The current topology admits deterministic engine work only.';
const NO_PROVIDER =
  'No usable model provider is ready. Corvane’s deterministic product tools remain available.';
const CHECKING_PROVIDER = 'Brisa is still reading which model provider is set up and whether it is ready.';
const LOCAL_STATUS_UNREAD = 'The on-device model status could not be read.';
const NO_MULTI_STEP = 'The current model or approval policy does not admit multi-step execution.';

/**
 * A Bridge remedy target becomes a link only when it stays inside the
 * application: a settings path, or a path the return-target rule accepts.
 */
export function safeRemedyHref(target: string | null | undefined, settingsHref: string): string {
  if (!target) return settingsHref;
  if (
    target.startsWith('/settings') &&
    readBrisaReturnTarget(`/x${target.slice('/settings'.length)}`) !== undefined
  ) {
    return target;
  }
  if (target === '/settings') return target;
  return readBrisaReturnTarget(target) ?? settingsHref;
}

export function resolvePostureOption(mode: AssistantMode, inputs: PostureInputs): PostureOption {
  const spec = modeSpec(mode);
  const base = { id: mode, label: spec.label, hint: spec.hint };
  const support = inputs.support[mode] ?? (mode === 'guide' ? { supported: false } : { supported: true });
  if (!support.supported) return { ...base, available: false, reason: support.reason ?? NO_PLAYBOOK };

  const verdicts = inputs.verdicts;
  const verdict = mode === 'run' ? verdicts?.run : verdicts?.interpretation;
  if (verdicts && !verdict && !verdicts.loading) {
    return {
      ...base,
      available: false,
      reason: verdicts.error ?? NO_VERDICT,
      reasonCode: 'transport-unavailable',
      remedyLabel: 'Open AI Health',
      remedyHref: inputs.settingsHref,
    };
  }
  const engineOnlyCapable = support.engineOnlyCapable === true;
  if (verdict && (!verdict.admitted || verdict.band === 'engine-only')) {
    if (engineOnlyCapable && verdict.band === 'engine-only')
      return { ...base, available: true, band: verdict.band };
    const first = verdict.reasons[0];
    return {
      ...base,
      available: false,
      band: verdict.band,
      reason: first?.message ?? ENGINE_ONLY,
      reasonCode: first?.code ?? 'engine-only',
      remedyLabel: first?.remedy.label ?? 'Review AI settings',
      remedyHref: safeRemedyHref(first?.remedy.target, inputs.settingsHref),
    };
  }
  const band = verdict?.band;
  if (inputs.blocked && !engineOnlyCapable && inputs.isReadinessPending) {
    return { ...base, available: false, band, reason: CHECKING_PROVIDER, reasonCode: 'provider-checking' };
  }
  if (inputs.blocked && !engineOnlyCapable && inputs.localStatusFailure) {
    const { reason, onRetry } = inputs.localStatusFailure;
    return {
      ...base,
      available: false,
      band,
      reason: `${LOCAL_STATUS_UNREAD} ${reason}`,
      reasonCode: 'local-status-unread',
      remedyLabel: 'Retry',
      onRetry,
    };
  }
  if (inputs.blocked && !engineOnlyCapable) {
    return {
      ...base,
      available: false,
      band,
      reason: NO_PROVIDER,
      reasonCode: 'provider-unavailable',
      remedyLabel: 'Set up a provider',
      remedyHref: inputs.settingsHref,
    };
  }
  if (mode !== 'run') return { ...base, available: true, band };
  const { agentCapability: capability, agentMode } = inputs;
  if (capability?.capable !== false && agentMode?.agentModeAvailable !== false)
    return { ...base, available: true, band };
  const policyAllows = agentMode?.agentModeAvailable !== false;
  return {
    ...base,
    available: false,
    band,
    reason: (policyAllows ? capability?.reason : agentMode?.reason) || NO_MULTI_STEP,
    reasonCode: policyAllows ? 'capability-not-proven' : 'autonomy-policy-blocked',
    remedyLabel: capability?.probeRequired
      ? 'Run Test capability in Settings → AI'
      : 'Review capability and approval settings',
    remedyHref: inputs.settingsHref,
  };
}

const PAUSED_CODES = ['memory-pressure', 'thermal-pressure', 'battery-policy'];

export function noticeTitle(option: PostureOption): string {
  if (option.reasonCode && PAUSED_CODES.includes(option.reasonCode))
    return 'Model work is paused for this device';
  if (option.reasonCode === 'provider-checking') return 'Checking the model provider…';
  if (option.band === 'engine-only' || option.reasonCode === 'provider-unavailable') {
    return 'Brisa is in engine-only mode';
  }
  return `${option.label} isn’t available here`;
}

export function noticeIsEngineOnlyOrPaused(option: PostureOption): boolean {
  return (
    (option.reasonCode !== undefined && PAUSED_CODES.includes(option.reasonCode)) ||
    option.band === 'engine-only' ||
    option.reasonCode === 'provider-unavailable'
  );
}

// ---- estimates ---------------------------------------------------------------

const TOKENS_PER_SECOND: Readonly<Record<string, number>> = {
  'qwen3:4b': 20,
  'gemma4:e4b': 15,
  'gemma4:12b': 12,
  'smollm2:1.7b': 30,
};

export function onDeviceSecondsPerStep(modelTag: string | undefined): number {
  const rate = TOKENS_PER_SECOND[(modelTag ?? '').trim().toLowerCase()];
  if (rate === undefined || rate <= 0) return 36;
  return Math.min(120, Math.max(15, 30 + 300 / rate));
}

export function estimateLabel(seconds: number): string {
  if (seconds < 60) {
    const rounded = Math.max(5, Math.round(seconds / 5) * 5);
    if (rounded < 60) return `~${rounded}s`;
  }
  return `~${Math.max(1, Math.round(seconds / 60))} min`;
}

export interface RunEstimate {
  label: string;
  offersBackground: boolean;
}

/** The time a plan of this many steps should take, and whether it is worth running in the background. */
export function runEstimate(stepCount: number, isLocal: boolean, modelTag: string | undefined): RunEstimate {
  const steps = Math.max(1, stepCount);
  const seconds = (isLocal ? onDeviceSecondsPerStep(modelTag) : 3) * steps;
  return {
    label: isLocal ? `${estimateLabel(seconds)} on-device` : estimateLabel(seconds),
    offersBackground: seconds >= 60,
  };
}

export function planningEstimate(isLocal: boolean, modelTag: string | undefined): string | undefined {
  return isLocal ? `${estimateLabel(onDeviceSecondsPerStep(modelTag))} on-device` : undefined;
}

// ---- display formats ---------------------------------------------------------

export function formatBytes(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1_048_576) {
    const kb = bytes / 1024;
    return `${kb < 10 ? kb.toFixed(1) : Math.round(kb).toString()} KB`;
  }
  return `${(bytes / 1_048_576).toFixed(1)} MB`;
}

export function formatTypeLabel(type: string): string {
  return type
    .replace(/[-_]/g, ' ')
    .split(' ')
    .map((word) => (word ? word[0]!.toUpperCase() + word.slice(1) : word))
    .join(' ');
}

export function shortenArtifactId(id: string): string {
  return id.length > 16 ? `${id.slice(0, 10)}…${id.slice(-4)}` : id;
}

export function formatAge(iso: string, now: number): string {
  const then = Date.parse(iso);
  if (!Number.isFinite(then)) return '';
  const minutes = Math.floor((now - then) / 60_000);
  if (minutes < 1) return 'just now';
  if (minutes < 60) return `${minutes}m ago`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours}h ago`;
  const days = Math.floor(hours / 24);
  if (days < 7) return `${days}d ago`;
  return new Date(then).toLocaleDateString();
}

export const RUN_NOTICES: Readonly<Record<string, string>> = {
  Success: 'Background analysis finished — the findings are in this thread.',
  MaxIterations: 'Background analysis paused at its step limit — review it in this thread.',
  VerificationFailed: 'Background analysis needs review — deterministic verification did not pass.',
};

export const runNoticeText = (status: string) =>
  RUN_NOTICES[status] ?? 'Background analysis failed — details are in this thread.';
