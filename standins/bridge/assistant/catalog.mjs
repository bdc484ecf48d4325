// @ts-check
import { HttpError } from "../http-io.mjs";

/** @typedef {import("./settings-store.mjs").AssistantSettings} AssistantSettings */

/**
 * How the stand-in's host judges admission: normally from the settings, or
 * pinned by the control endpoint to one of the refusals a real host gives.
 * @typedef {"normal" | "engine-only" | "memory-pressure" | "provider-unavailable"} AdmissionMode
 */
export const ADMISSION_MODES = ["normal", "engine-only", "memory-pressure", "provider-unavailable"];

const DATA_CLASSES = ["D0", "D1", "D2", "D3"];
const SETTINGS_TARGET = "/settings?tab=ai";

/**
 * @param {AssistantSettings} settings
 * @param {string} id
 */
function topologyOf(settings, id) {
  if (id === "local") return "C1";
  return settings.locusOf(/** @type {import("./settings-store.mjs").ProviderId} */ (id)) === "in-network" ? "C2" : "C4";
}

/**
 * Validates a verdict request and answers the admission verdict for it.
 * @param {Record<string, unknown>} request
 * @param {AssistantSettings} settings
 * @param {AdmissionMode} mode
 * @param {number} now
 */
export function topologyVerdict(request, settings, mode, now) {
  const capabilityId = request.capabilityId;
  if (typeof capabilityId !== "string" || capabilityId.trim() === "") {
    throw new HttpError(400, "BAD_REQUEST", "capabilityId is required");
  }
  if (typeof request.product !== "string" || request.product === "") {
    throw new HttpError(400, "BAD_REQUEST", "product is required");
  }
  if (request.dataClass !== undefined && !DATA_CLASSES.includes(/** @type {string} */ (request.dataClass))) {
    throw new HttpError(400, "BAD_REQUEST", "dataClass must be D0 to D3");
  }
  const provider = settings.activeProvider;
  const configured = settings.isConfigured(provider) && mode !== "provider-unavailable";
  const capability = settings.agentCapability();
  const isRun = capabilityId === "shared.brisa-run";
  const at = new Date(now).toISOString();
  const configuredTopology = topologyOf(settings, provider);

  /** @type {Array<{ code: string, message: string, remedy: { code: string, label: string, target?: string } }>} */
  const reasons = [];
  let admitted = true;
  let band = isRun ? (capability.capable ? "agent-interactive" : "explain-only") : "guided";
  let effectiveTopology = configuredTopology;
  if (mode === "engine-only") {
    band = "engine-only";
    effectiveTopology = "C0";
    reasons.push({
      code: "engine-only-topology",
      message: "The configured topology admits deterministic engine work only.",
      remedy: { code: "review-ai-settings", label: "Review AI settings", target: SETTINGS_TARGET },
    });
  } else if (mode === "memory-pressure") {
    admitted = false;
    band = "engine-only";
    effectiveTopology = "C0";
    reasons.push({
      code: "memory-pressure",
      message: "Available memory is too low to load the on-device model right now.",
      remedy: { code: "free-memory", label: "Close other applications and retry" },
    });
  } else if (!configured) {
    admitted = false;
    band = "engine-only";
    effectiveTopology = "C0";
    reasons.push({
      code: "provider-unavailable",
      message: "No usable model provider is ready on this device.",
      remedy: { code: "set-up-provider", label: "Set up a provider", target: SETTINGS_TARGET },
    });
  } else if (isRun && !capability.capable) {
    reasons.push({
      code: "capability-not-proven",
      message: capability.reason,
      remedy: { code: "test-capability", label: "Run Test capability in Settings → AI", target: SETTINGS_TARGET },
    });
  }

  const model = settings.modelOf(provider);
  const local = provider === "local";
  return {
    schemaVersion: "1.0",
    capabilityId,
    admitted,
    band,
    topology: effectiveTopology,
    reasons,
    evidence: {
      configuredTopology,
      effectiveTopology,
      aiEnabled: true,
      provider: {
        providerId: provider,
        ...(model ? { model } : {}),
        source: local ? "probe" : "provider-contract",
        completionHealthy: configured,
        chatCompletion: true,
        structuredOutput: true,
        nativeToolCalling: true,
        multiStep: capability.capable,
        isStale: false,
        multiStepCanaryPasses: capability.capable ? 3 : 0,
        multiStepCanaryRequired: 3,
        servedContextTokens: local ? 32768 : 128000,
        timeToFirstTokenMilliseconds: local ? 640 : 380,
        sustainedTokensPerSecond: local ? 20 : 85,
        observedAt: at,
        staleAfter: new Date(now + 6 * 3_600_000).toISOString(),
      },
      resources: {
        memoryPressure: mode === "memory-pressure" ? "critical" : "nominal",
        thermalPressure: "nominal",
        totalMemoryBytes: 17_179_869_184,
        availableMemoryBytes: mode === "memory-pressure" ? 402_653_184 : 7_516_192_768,
        batteryPolicy: "ac-power",
        hardwareAcceleration: "available",
        observedAt: at,
        evidenceSource: "bridge-resource-monitor",
      },
      capturedAt: at,
    },
  };
}

/** @param {string} surface @param {string} name */
const exposed = (surface, name) => ({ surface, state: "exposed", name, reason: null });
/** @param {string} surface @param {string} reason */
const excluded = (surface, reason) => ({ surface, state: "excluded", name: null, reason });

/**
 * The capabilities this host offers, with where each is exposed.
 * @param {AssistantSettings} settings
 */
export function capabilityCatalog(settings) {
  const capable = settings.agentCapability().capable;
  const base = {
    product: "shared",
    dataClasses: ["D0", "D1", "D2"],
    allowedLoci: ["C1", "C2", "C3", "C4"],
    costClass: "small",
    supportsDryRun: false,
    retryContract: "none",
    availability: "available",
    unavailableReason: null,
  };
  return {
    schemaVersion: "1.0",
    capabilities: [
      {
        ...base,
        id: "shared.brisa-interpretation",
        operationRef: "brisa.interpret",
        taskFamilies: ["explain", "ask"],
        inputArtifacts: ["monitoring-context"],
        outputArtifacts: ["answer-text"],
        effect: "observe",
        requiredCapabilities: {
          chat: true,
          structuredOutput: false,
          toolCalling: false,
          multiStep: false,
          minimumContextTokens: 4096,
        },
        requiresApproval: false,
        requiresVerification: false,
        projections: [
          exposed("app", "Brisa Ask"),
          exposed("bridge", "/api/ai/chat-stream"),
          excluded("cli", "Not offered on the command line"),
          excluded("mcp", "Not offered to external agents"),
        ],
      },
      {
        ...base,
        id: "shared.brisa-run",
        operationRef: "brisa.run",
        taskFamilies: ["investigate", "plan"],
        inputArtifacts: ["monitoring-context"],
        outputArtifacts: ["validation", "scorecard", "evidence-pack"],
        effect: "derive",
        requiredCapabilities: {
          chat: true,
          structuredOutput: true,
          toolCalling: true,
          multiStep: true,
          minimumContextTokens: 16384,
        },
        costClass: "medium",
        requiresApproval: true,
        requiresVerification: true,
        retryContract: "checkpointed",
        availability: capable ? "available" : "unavailable",
        unavailableReason: capable ? null : settings.agentCapability().reason,
        projections: [
          exposed("app", "Brisa Run"),
          exposed("bridge", "/api/ai/agent-stream"),
          excluded("cli", "Not offered on the command line"),
          excluded("mcp", "Not offered to external agents"),
        ],
      },
      {
        ...base,
        id: "norv.alert-clustering",
        product: "norv",
        operationRef: "norv.cluster-alerts",
        taskFamilies: ["investigate"],
        inputArtifacts: ["alert-list"],
        outputArtifacts: ["validation"],
        effect: "derive",
        allowedLoci: ["C0", "C1", "C2", "C3", "C4"],
        requiredCapabilities: {
          chat: false,
          structuredOutput: false,
          toolCalling: false,
          multiStep: false,
          minimumContextTokens: 0,
        },
        costClass: "trivial",
        supportsDryRun: true,
        requiresApproval: false,
        requiresVerification: true,
        retryContract: "idempotent",
        projections: [
          exposed("app", "Cluster alerts"),
          exposed("bridge", "/api/ai/agent"),
          excluded("cli", "Not offered on the command line"),
          excluded("mcp", "Not offered to external agents"),
        ],
      },
    ],
  };
}

/** The guided investigations installed with the product. */
export const GUIDE_PLAYBOOKS = [
  {
    id: "norv.alert-burst-review",
    title: "Review an alert burst",
    summary: "Group the alerts of the last day on one interface, find the shared finding and check its traffic.",
    supportedExecutionBands: ["C0", "C1", "C2", "C4"],
    steps: [
      {
        id: "read-alerts",
        title: "Read the recent alerts on the interface",
        tool: "norv.list_alerts",
        effect: "observe",
        requiresApproval: false,
        requiresVerification: false,
        checkpoint: false,
        optional: false,
        engineOnlyDegradation: "The alert list is shown unranked on the Alerts page.",
      },
      {
        id: "cluster",
        title: "Cluster the alerts by finding and message type",
        tool: "norv.cluster_alerts",
        effect: "derive",
        requiresApproval: false,
        requiresVerification: true,
        checkpoint: true,
        optional: false,
        engineOnlyDegradation: "Filter the workbench by alert kind to see the same groups.",
      },
      {
        id: "traffic",
        title: "Compare with the interface's traffic and error rate",
        tool: "norv.interface_metrics",
        effect: "observe",
        requiresApproval: false,
        requiresVerification: false,
        checkpoint: false,
        optional: true,
      },
    ],
    editablePlan: [
      "Read the alerts of the last 24 hours on the interface in view",
      "Cluster the alerts by finding and message type",
      "Compare the clusters with the interface's traffic and error rate",
    ],
  },
  {
    id: "norv.patient-trace",
    title: "Trace a patient across the pipeline",
    summary: "Follow one patient's messages across the interfaces and name the step where the flow broke.",
    supportedExecutionBands: ["C1", "C2", "C4"],
    steps: [
      {
        id: "trace",
        title: "Trace the patient's messages",
        tool: "norv.trace_patient",
        effect: "observe",
        requiresApproval: false,
        requiresVerification: false,
        checkpoint: false,
        optional: false,
      },
      {
        id: "gap",
        title: "Explain the first gap in the expected sequence",
        tool: "norv.explain_gap",
        effect: "derive",
        requiresApproval: true,
        requiresVerification: true,
        checkpoint: true,
        optional: false,
      },
    ],
    editablePlan: ["Trace the patient's messages across the interfaces", "Explain the first gap in the sequence"],
  },
];
