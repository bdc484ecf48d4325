// @ts-check
import { HttpError } from "../http-io.mjs";

/**
 * The assistant's effective configuration as the Bridge owns it: the active
 * provider and its credentials, the approval ceiling, run bounds, history
 * policy and the hosted-inference lane. Every write names the revision it was
 * made against; a stale one is refused so that concurrent editors do not
 * overwrite each other.
 */

export const PROVIDER_IDS = /** @type {const} */ ([
  "local",
  "openai-compatible",
  "openai",
  "anthropic",
  "openrouter",
  "azure",
  "gemini",
]);

/** @typedef {(typeof PROVIDER_IDS)[number]} ProviderId */

export const AUTONOMY_VALUES = ["advisory", "read-only", "approved-writes"];

/** Providers whose multi-step ability is unknown until a capability probe has passed. */
const PROBED_PROVIDERS = ["openai-compatible", "openrouter"];

/** Providers that need a key before they can be used. */
const KEYED_PROVIDERS = ["openai", "anthropic", "openrouter", "gemini", "azure"];

/** Default models of the cloud providers, shown until the user picks another. */
const DEFAULT_MODELS = {
  local: "qwen3:4b",
  openai: "gpt-4.1-mini",
  anthropic: "claude-sonnet",
  openrouter: "auto",
  gemini: "gemini-flash",
};

/**
 * The run bounds and history policy, with the values each accepts.
 * @type {Record<string, { key: string, values: number[], initial: number }>}
 */
export const OPERATIONS = {
  maxSteps: { key: "agent.run.maxSteps", values: [1, 3, 5, 10], initial: 5 },
  maxWallClockSeconds: { key: "agent.run.maxWallClockSeconds", values: [30, 120, 300, 600, 900, 1800], initial: 600 },
  maxConcurrentBackground: { key: "agent.run.maxConcurrentBackground", values: [0, 1, 2, 3, 4], initial: 1 },
  retentionDays: { key: "history.retentionDays", values: [0, 7, 30, 90], initial: 30 },
  maxThreads: { key: "history.maxThreads", values: [0, 25, 50, 100, 200], initial: 50 },
};

const HOSTED_MODEL = /^[a-z0-9][a-z0-9._:-]{0,127}$/;
const WORKSPACE_SCOPE = /^[A-Za-z0-9][A-Za-z0-9._:-]{0,127}$/;

/**
 * @typedef {object} ProviderConfig
 * @property {string} [model]
 * @property {string} [endpoint] The full address; only its summary is ever read back, unless revealed.
 * @property {string} [deployment]
 * @property {"in-network" | "cloud"} [locus]
 * @property {string} [credential] Kept in memory only, and never returned.
 * @property {boolean} probed Whether a capability probe has passed for this configuration.
 */

/**
 * @typedef {object} AdminState
 * @property {boolean} enrolled
 * @property {string | null} tenantId
 * @property {string | null} deviceName
 * @property {string | null} lastSyncedAt
 * @property {number | null} policyRevision
 */

/**
 * A setting the organisation's policy holds: the device may read it but not change it.
 * @typedef {object} ManagedSetting
 * @property {string} lockReason
 * @property {unknown[] | null} [allowedValues] A narrower list, `null` for none at all, absent to keep the device's.
 */

/**
 * @typedef {object} OrganizationState
 * @property {Map<string, ManagedSetting>} managed
 * @property {string | null} policyError The policy's error text while it is invalid.
 * @property {string} issuer
 */

/**
 * Shortens an endpoint to its scheme and host, so a private path or query is not shown.
 * @param {string} endpoint
 */
export function endpointSummary(endpoint) {
  try {
    const url = new URL(endpoint);
    return `${url.protocol}//${url.host}/…`;
  } catch {
    return "(unreadable address)";
  }
}

export class AssistantSettings {
  /** @param {() => number} [clock] */
  constructor(clock = Date.now) {
    this.clock = clock;
    this.revisionNumber = 1;
    this.resolvedAt = new Date(clock()).toISOString();
    /** @type {ProviderId} */
    this.activeProvider = "local";
    /** @type {Record<string, ProviderConfig>} */
    this.providers = {
      local: { model: DEFAULT_MODELS.local, probed: true },
      "openai-compatible": {
        endpoint: "https://llm.clinic.internal:8443/v1",
        model: "llama-3.1-70b-instruct",
        locus: "in-network",
        probed: false,
      },
      openai: { probed: true },
      anthropic: { probed: true },
      openrouter: { probed: false },
      azure: { locus: "cloud", probed: true },
      gemini: { probed: true },
    };
    this.maxAutonomy = "read-only";
    this.capabilityOverride = false;
    /** @type {Record<string, number>} */
    this.operations = Object.fromEntries(Object.entries(OPERATIONS).map(([name, o]) => [name, o.initial]));
    this.hosted = { model: "automatic", workspaceId: "", workspaceAdminAuthorized: false };
    /** The local runtime and its pulled models, as the model-status read reports them. */
    this.localRuntime = { available: true, pulledTags: ["qwen3:4b"] };
    /** @type {AdminState} */
    this.admin = { enrolled: false, tenantId: null, deviceName: null, lastSyncedAt: null, policyRevision: null };
    /** @type {OrganizationState} */
    this.organization = { managed: new Map(), policyError: null, issuer: "customer-control-plane" };
  }

  /** Whether an organisation's policy is in force, managed settings or an invalid policy alike. */
  get isOrganizationManaged() {
    return this.organization.managed.size > 0 || this.organization.policyError !== null;
  }

  /**
   * Refuses a change of a setting the organisation holds, or a value its narrowed list leaves out.
   * @param {string} key
   * @param {unknown} value The value the write asks for.
   * @param {unknown} current The value in force; writing it again changes nothing and is allowed.
   */
  checkManaged(key, value, current) {
    const managed = this.organization.managed.get(key);
    if (!managed || value === current) return;
    throw new HttpError(403, "SETTING_MANAGED", `${key} is managed by your organization: ${managed.lockReason}`);
  }

  get revision() {
    return `rev-${this.revisionNumber}`;
  }

  /**
   * Refuses a write made against another revision than the current one.
   * @param {unknown} expected
   */
  checkRevision(expected) {
    if (expected !== this.revision) {
      throw new HttpError(
        409,
        "SETTINGS_REVISION_CONFLICT",
        `The assistant settings changed since they were read (now ${this.revision}); review them and try again`,
      );
    }
  }

  /** Records a change: a new revision, resolved now. */
  bump() {
    this.revisionNumber += 1;
    this.resolvedAt = new Date(this.clock()).toISOString();
  }

  /** @param {string} id */
  requireProvider(id) {
    if (!PROVIDER_IDS.includes(/** @type {ProviderId} */ (id))) {
      throw new HttpError(404, "NOT_FOUND", `No provider '${id}'`);
    }
    return /** @type {ProviderId} */ (id);
  }

  /**
   * Whether a provider has everything it needs to answer.
   * @param {ProviderId} id
   */
  isConfigured(id) {
    const config = this.providers[id];
    if (id === "local") return this.localRuntime.available && this.localRuntime.pulledTags.length > 0;
    if (KEYED_PROVIDERS.includes(id) && !config.credential) return false;
    if (id === "openai-compatible") return Boolean(config.endpoint && config.model);
    if (id === "azure") return Boolean(config.endpoint && config.deployment);
    return true;
  }

  /** @param {ProviderId} id */
  locusOf(id) {
    if (id === "local") return "in-network";
    if (id === "openai-compatible") return this.providers[id].locus ?? "in-network";
    if (id === "azure") return this.providers[id].locus ?? "cloud";
    return "cloud";
  }

  /** @param {ProviderId} id */
  modelOf(id) {
    const config = this.providers[id];
    if (id === "azure") return config.deployment;
    return config.model ?? /** @type {Record<string, string>} */ (DEFAULT_MODELS)[id];
  }

  /** Whether the active provider may run multi-step agent work, and why not. */
  agentCapability() {
    const id = this.activeProvider;
    if (!this.isConfigured(id)) {
      return {
        capable: false,
        degraded: false,
        reason: "The active provider is not configured.",
        probeRequired: false,
      };
    }
    if (PROBED_PROVIDERS.includes(id) && !this.providers[id].probed) {
      if (this.capabilityOverride) {
        return {
          capable: true,
          degraded: true,
          reason: "Agent planning is force-enabled; this model has not passed the multi-step canary.",
          probeRequired: true,
        };
      }
      return {
        capable: false,
        degraded: false,
        reason: "This model has not yet shown reliable multi-step tool calling. Run Test capability to check it.",
        probeRequired: true,
      };
    }
    return {
      capable: true,
      degraded: false,
      reason: "The active model passed the multi-step canary.",
      probeRequired: false,
    };
  }

  /** The approval ceiling as the panel reads it. */
  agentMode() {
    const label = { advisory: "Advisory", "read-only": "Read-only tools", "approved-writes": "Approved changes" }[
      /** @type {"advisory"} */ (this.maxAutonomy)
    ];
    const toolsAllowed = this.maxAutonomy !== "advisory";
    return {
      agentModeAvailable: true,
      toolsAllowed,
      approvalLabel: label,
      reason: toolsAllowed
        ? `Tools may run within the ${label.toLowerCase()} ceiling after you approve the plan.`
        : "The approval ceiling is Advisory: Brisa proposes plans but runs no tools.",
    };
  }

  /** The assistant configuration of the panel. */
  config() {
    /** @type {Record<string, { model?: string, hasApiKey: boolean, declaredLocus: string }>} */
    const providers = {};
    for (const id of PROVIDER_IDS) {
      const model = this.modelOf(id);
      providers[id] = {
        ...(model ? { model } : {}),
        hasApiKey: Boolean(this.providers[id].credential),
        declaredLocus: this.locusOf(id),
      };
    }
    return {
      product: "Norv",
      activeProvider: this.activeProvider,
      activeIsLocal: this.activeProvider === "local",
      cloudEgressAllowed: true,
      providers,
      agentCapability: this.agentCapability(),
      agentMode: this.agentMode(),
    };
  }

  /** The effective settings document. */
  effective() {
    /** @type {Array<Record<string, unknown>>} */
    const settings = [];
    /**
     * @param {string} key
     * @param {unknown} value
     * @param {{ valueType?: string, allowedValues?: unknown[], allowedRange?: { minimum: number, maximum: number }, secret?: boolean, reveal?: boolean, source?: string }} [options]
     */
    const add = (key, value, options = {}) => {
      settings.push({
        key,
        ...(value !== undefined ? { value } : {}),
        valueType: options.valueType ?? (typeof value === "number" ? "number" : typeof value),
        effectiveScope: "device",
        provenance: {
          kind: options.source ?? "local-settings",
          sourceReference: options.source === "environment" ? "OS credential store" : "bridge-settings.json",
        },
        authority: {
          writable: true,
          writer: "local-user",
          persistence: options.secret ? "os-credential-store" : "device",
          ...(options.allowedValues ? { allowedValues: options.allowedValues } : {}),
          ...(options.allowedRange ? { allowedRange: options.allowedRange } : {}),
        },
        redaction: {
          class: options.secret ? "secret" : options.reveal ? "private-target" : "none",
          masked: Boolean(options.secret || options.reveal),
          revealAllowed: Boolean(options.reveal),
        },
        enforcement: { state: "enforced", owner: "bridge" },
      });
    };
    add("provider.active", this.activeProvider, { allowedValues: [...PROVIDER_IDS] });
    for (const id of PROVIDER_IDS) {
      const config = this.providers[id];
      if (config.credential) add(`provider.${id}.credential`, "present", { secret: true, source: "environment" });
      const model = id === "azure" ? config.model : this.modelOf(id);
      if (model) add(`provider.${id}.model`, model);
      if (config.endpoint) add(`provider.${id}.endpoint`, endpointSummary(config.endpoint), { reveal: true });
      if (config.deployment) add(`provider.${id}.deployment`, config.deployment);
    }
    add("agent.maxAutonomy", this.maxAutonomy, { allowedValues: AUTONOMY_VALUES });
    add("agent.capabilityOverride", this.capabilityOverride);
    for (const [name, operation] of Object.entries(OPERATIONS)) {
      add(operation.key, this.operations[name], { allowedValues: operation.values });
    }
    add("hostedInference.environment", "development");
    add("hostedInference.activationState", "pending-authorization");
    add("hostedInference.reason", "Hosted inference waits for a workspace administrator's authorization.");
    add("hostedInference.enabled", true);
    add("hostedInference.callReady", this.hosted.workspaceAdminAuthorized && this.hosted.workspaceId !== "");
    add("hostedInference.workspaceAdminAuthorized", this.hosted.workspaceAdminAuthorized);
    add("hostedInference.provider", "corvane-hosted");
    add("hostedInference.model", this.hosted.model);
    add("hostedInference.workspaceId", this.hosted.workspaceId);
    add("hostedInference.monthlyAllowanceCredits", 300);
    for (const setting of settings) this.applyManaged(setting);

    return {
      contractVersion: 1,
      revision: this.revision,
      resolvedAt: this.resolvedAt,
      settings,
      providers: PROVIDER_IDS.map((id) => {
        const config = this.providers[id];
        const model = this.modelOf(id);
        return {
          id,
          active: id === this.activeProvider,
          isLocal: id === "local",
          locus: this.locusOf(id),
          ...(model ? { model } : {}),
          ...(config.endpoint ? { endpointSummary: endpointSummary(config.endpoint) } : {}),
          ...(config.deployment ? { deployment: config.deployment } : {}),
          configured: this.isConfigured(id),
        };
      }),
      actions: [
        {
          id: "managed-inference",
          label: "Corvane-managed inference",
          available: false,
          reason: "Corvane-managed inference is unavailable until hard quota and cost ceilings are enforced.",
        },
        { id: "support-bundle", label: "Export redacted support bundle", available: true },
      ],
      policy: this.policyState(),
    };
  }

  /**
   * Puts a setting under the organisation when its policy holds it.
   * @param {Record<string, any>} setting
   */
  applyManaged(setting) {
    const managed = this.organization.managed.get(setting.key);
    if (!managed) return;
    setting.effectiveScope = "organization";
    setting.provenance = { kind: "organization-policy", sourceReference: "organization policy" };
    const authority = { ...setting.authority, writable: false, writer: "organization", lockReason: managed.lockReason };
    if (managed.allowedValues === null) delete authority.allowedValues;
    else if (managed.allowedValues !== undefined) authority.allowedValues = managed.allowedValues;
    setting.authority = authority;
    setting.enforcement = { state: "enforced", owner: "organization" };
  }

  /** The organisation policy as the effective settings report it. */
  policyState() {
    const { enrolled } = this.admin;
    const { policyError, issuer } = this.organization;
    const managed = enrolled || this.isOrganizationManaged;
    return {
      present: managed,
      invalid: policyError !== null,
      managementMode: managed ? "managed" : "standalone",
      freshness: managed ? "fresh" : "local-only",
      ...(managed
        ? {
            issuer: enrolled ? "customer-control-plane" : issuer,
            revision: String(this.admin.policyRevision ?? 1),
            deviceStatus: "active",
            signature: policyError === null ? "verified" : "invalid",
          }
        : {}),
      ...(policyError !== null ? { error: policyError, sourcePath: "organization policy" } : {}),
      managedAiAvailable: false,
    };
  }

  /**
   * Sets what the organisation's policy holds; replaces whatever it held before.
   * @param {Record<string, ManagedSetting>} settings
   * @param {string | null} policyError
   * @param {string} [issuer]
   */
  setOrganization(settings, policyError, issuer) {
    this.organization = {
      managed: new Map(Object.entries(settings)),
      policyError,
      issuer: issuer ?? "customer-control-plane",
    };
    this.bump();
  }

  /**
   * Applies a provider configuration and makes that provider the active one.
   * @param {Record<string, unknown>} input
   */
  configureProvider(input) {
    const id = this.requireProvider(String(input.provider ?? ""));
    if (input.expectedRevision !== undefined) this.checkRevision(input.expectedRevision);
    const config = { ...this.providers[id] };
    /** @param {string} key */
    const text = (key) => {
      const value = input[key];
      if (value === undefined) return undefined;
      if (typeof value !== "string" || value.trim() === "") {
        throw new HttpError(400, "BAD_REQUEST", `${key} must be a non-empty text`);
      }
      return value.trim();
    };
    const apiKey = text("apiKey");
    const model = text("model");
    const endpoint = text("endpoint");
    const deployment = text("deployment");
    const locus = text("locus");
    if (locus !== undefined && locus !== "in-network" && locus !== "cloud") {
      throw new HttpError(400, "BAD_REQUEST", "locus must be in-network or cloud");
    }
    if (endpoint !== undefined) {
      let url;
      try {
        url = new URL(endpoint);
      } catch {
        throw new HttpError(400, "BAD_REQUEST", "endpoint must be an absolute address");
      }
      if (url.protocol !== "https:" && url.protocol !== "http:") {
        throw new HttpError(400, "BAD_REQUEST", "endpoint must use http or https");
      }
    }
    this.checkManaged("provider.active", id, this.activeProvider);
    for (const [name, value] of [
      ["credential", apiKey],
      ["model", model],
      ["endpoint", endpoint],
      ["deployment", deployment],
    ]) {
      if (value !== undefined) this.checkManaged(`provider.${id}.${name}`, value, undefined);
    }
    if (apiKey !== undefined) config.credential = apiKey;
    if (model !== undefined) config.model = model;
    if (deployment !== undefined) config.deployment = deployment;
    if (endpoint !== undefined) config.endpoint = endpoint;
    if (locus !== undefined) config.locus = /** @type {"in-network" | "cloud"} */ (locus);
    if (model !== undefined || endpoint !== undefined) config.probed = !PROBED_PROVIDERS.includes(id);
    if (id === "local" && model !== undefined && !this.localRuntime.pulledTags.includes(model)) {
      throw new HttpError(400, "MODEL_NOT_PULLED", `The on-device model '${model}' is not pulled on this machine`);
    }
    this.providers[id] = config;
    if (!this.isConfigured(id)) {
      throw new HttpError(400, "PROVIDER_INCOMPLETE", `${id} needs more configuration before it can be used`);
    }
    this.activeProvider = id;
    this.bump();
  }

  /**
   * @param {string} provider
   * @param {unknown} expectedRevision
   */
  removeCredential(provider, expectedRevision) {
    const id = this.requireProvider(provider);
    this.checkRevision(expectedRevision);
    if (!this.providers[id].credential) throw new HttpError(404, "NOT_FOUND", `No credential is stored for ${id}`);
    this.checkManaged(`provider.${id}.credential`, null, "present");
    delete this.providers[id].credential;
    this.bump();
  }

  /** @param {Record<string, unknown>} input */
  setAutonomy(input) {
    this.checkRevision(input.expectedRevision);
    if (typeof input.maxAutonomy !== "string" || !AUTONOMY_VALUES.includes(input.maxAutonomy)) {
      throw new HttpError(400, "BAD_REQUEST", `maxAutonomy must be one of ${AUTONOMY_VALUES.join(", ")}`);
    }
    this.checkManaged("agent.maxAutonomy", input.maxAutonomy, this.maxAutonomy);
    this.maxAutonomy = input.maxAutonomy;
    this.bump();
  }

  /** @param {Record<string, unknown>} input */
  setCapabilityOverride(input) {
    this.checkRevision(input.expectedRevision);
    if (typeof input.enabled !== "boolean") throw new HttpError(400, "BAD_REQUEST", "enabled must be a boolean");
    this.checkManaged("agent.capabilityOverride", input.enabled, this.capabilityOverride);
    this.capabilityOverride = input.enabled;
    this.bump();
  }

  /** @param {Record<string, unknown>} input */
  setOperations(input) {
    this.checkRevision(input.expectedRevision);
    const next = { ...this.operations };
    for (const [name, operation] of Object.entries(OPERATIONS)) {
      const value = input[name];
      if (value === undefined) continue;
      if (typeof value !== "number" || !operation.values.includes(value)) {
        throw new HttpError(400, "BAD_REQUEST", `${name} must be one of ${operation.values.join(", ")}`);
      }
      this.checkManaged(operation.key, value, this.operations[name]);
      next[name] = value;
    }
    this.operations = next;
    this.bump();
  }

  /** @param {Record<string, unknown>} input */
  configureHosted(input) {
    this.checkRevision(input.expectedRevision);
    const { model, workspaceId, workspaceAdminAuthorized } = input;
    if (typeof model !== "string" || !HOSTED_MODEL.test(model)) {
      throw new HttpError(400, "BAD_REQUEST", "model must be a hosted model key");
    }
    if (typeof workspaceId !== "string" || !WORKSPACE_SCOPE.test(workspaceId)) {
      throw new HttpError(400, "BAD_REQUEST", "workspaceId must be an opaque workspace scope");
    }
    if (typeof workspaceAdminAuthorized !== "boolean") {
      throw new HttpError(400, "BAD_REQUEST", "workspaceAdminAuthorized must be a boolean");
    }
    this.checkManaged("hostedInference.model", model, this.hosted.model);
    this.checkManaged("hostedInference.workspaceId", workspaceId, this.hosted.workspaceId);
    this.checkManaged(
      "hostedInference.workspaceAdminAuthorized",
      workspaceAdminAuthorized,
      this.hosted.workspaceAdminAuthorized,
    );
    this.hosted = { model, workspaceId, workspaceAdminAuthorized };
    this.bump();
  }

  /**
   * Runs the capability probe for a provider and records its outcome.
   * @param {Record<string, unknown>} input
   */
  probe(input) {
    const id = this.requireProvider(String(input.provider ?? ""));
    this.checkRevision(input.expectedRevision);
    if (!this.isConfigured(id)) {
      throw new HttpError(400, "PROVIDER_INCOMPLETE", `${id} must be configured before its capability is tested`);
    }
    this.providers[id].probed = true;
    this.bump();
    return { provider: id, multiStepCanaryPasses: 3, multiStepCanaryRequired: 3, passed: true };
  }

  /** A redacted picture of the configuration, for support: no secret or private address. */
  supportBundle() {
    const effective = this.effective();
    return {
      bundleFormat: "corvane-brisa-support/1",
      generatedAt: new Date(this.clock()).toISOString(),
      revision: effective.revision,
      settings: effective.settings.map((s) => ({
        key: s.key,
        value: /** @type {{ masked: boolean }} */ (s.redaction).masked ? "[redacted]" : s.value,
      })),
      providers: effective.providers,
      localRuntime: this.localRuntime,
      policy: effective.policy,
    };
  }

  adminStatus() {
    const { admin } = this;
    return {
      featureEnabled: true,
      managementMode: admin.enrolled ? "managed" : "standalone",
      enrolled: admin.enrolled,
      tenantId: admin.tenantId,
      deviceId: admin.enrolled ? "device-local-01" : null,
      deviceName: admin.deviceName,
      deviceStatus: admin.enrolled ? "active" : null,
      keyProtection: admin.enrolled ? "os-keystore" : null,
      policyFreshness: admin.enrolled ? "fresh" : null,
      refreshAfter: null,
      offlineGraceUntil: null,
      lastSyncedAt: admin.lastSyncedAt,
      reasonCode: admin.enrolled ? null : "not-enrolled",
      message: admin.enrolled ? null : "This device is not enrolled with an organization.",
      policyRevision: admin.policyRevision,
    };
  }
}
