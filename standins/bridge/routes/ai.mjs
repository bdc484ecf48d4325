// @ts-check
import { chatAnswer, deltas, finalAnswer, interfaceInView, proposePlan, runTool } from "../assistant/agent.mjs";
import { ADMISSION_MODES, GUIDE_PLAYBOOKS, capabilityCatalog, topologyVerdict } from "../assistant/catalog.mjs";
import { RunStore } from "../assistant/runs.mjs";
import { AssistantSettings } from "../assistant/settings-store.mjs";
import { HttpError, ok, writeNdjson } from "../http-io.mjs";
import { longReplyDeltas } from "../volume.mjs";
import { requireObject, requireText } from "../query.mjs";
import { areaStore } from "../services.mjs";

/** @typedef {import("../services.mjs").BridgeServices} BridgeServices */
/** @typedef {import("../router.mjs").RequestContext} RequestContext */

/**
 * @typedef {object} AssistantState
 * @property {AssistantSettings} settings
 * @property {RunStore} runs
 * @property {import("../assistant/catalog.mjs").AdmissionMode} admission
 */

/**
 * @param {BridgeServices} services
 * @returns {AssistantState}
 */
export function assistant(services) {
  return areaStore(services, "assistant", () => ({
    settings: new AssistantSettings(services.clock.now),
    runs: new RunStore(services.fleet, { stepMs: services.options.streamStepMs * 8, clock: services.clock.now }),
    admission: /** @type {import("../assistant/catalog.mjs").AdmissionMode} */ ("normal"),
  }));
}

/** @param {number} ms */
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * Yields the items with a pause after each, as a model's output arrives.
 * @param {Iterable<Record<string, unknown>> | AsyncIterable<Record<string, unknown>>} items
 * @param {number} ms
 */
async function* paced(items, ms) {
  for await (const item of items) {
    yield item;
    if (ms > 0) await sleep(ms);
  }
}

/**
 * Streams NDJSON items, cut off part way when the scenario or an injected fault says so.
 * @param {RequestContext} ctx
 * @param {AsyncIterable<Record<string, unknown>> | Iterable<Record<string, unknown>>} items
 */
export function streamReply(ctx, items) {
  const cut = ctx.services.scenario.name === "cut-streams" || ctx.cutStream;
  if (cut) return writeNdjson(ctx.res, items, { cutAfter: 2 });
  if (ctx.streamFault === "bad-line") return writeNdjson(ctx.res, items, { badLineAfter: 2 });
  if (ctx.streamFault === "early-end") return writeNdjson(ctx.res, items, { endAfter: 2 });
  return writeNdjson(ctx.res, items);
}

/**
 * The members of an agent request.
 * @param {unknown} body
 */
function agentRequest(body) {
  const input = requireObject(body);
  const prompt = requireText(input, "prompt").trim();
  const approvedPlan = input.approvedPlan;
  if (
    approvedPlan !== undefined &&
    (!Array.isArray(approvedPlan) || !approvedPlan.every((s) => typeof s === "string"))
  ) {
    throw new HttpError(400, "BAD_REQUEST", "approvedPlan must be a list of step texts");
  }
  return {
    prompt,
    context: input.context ?? {},
    planOnly: input.planOnly === true,
    approvedPlan: /** @type {string[] | undefined} */ (approvedPlan),
  };
}

/**
 * Refuses tool execution when the approval ceiling is advisory.
 * @param {AssistantSettings} settings
 */
function toolsRefusal(settings) {
  return settings.agentMode().toolsAllowed
    ? null
    : "The approval ceiling is Advisory: Brisa may propose plans but runs no tools.";
}

/**
 * An attached run: every approved step in turn, within the step limit.
 * @param {BridgeServices} services
 * @param {ReturnType<typeof agentRequest>} request
 */
function runAttached(services, request) {
  const { settings } = assistant(services);
  const plan =
    request.approvedPlan && request.approvedPlan.length > 0
      ? request.approvedPlan
      : proposePlan(services.fleet, request.prompt, request.context);
  const maxSteps = settings.operations.maxSteps;
  const interfaceId = interfaceInView(services.fleet, request.context, request.prompt);
  const runId = `attached-${Date.now().toString(36)}`;
  const ceiling = { maxAutonomy: settings.maxAutonomy, approvedPlan: request.approvedPlan ?? [] };
  const steps = plan.slice(0, maxSteps).map((step) => ({
    text: step,
    step: { toolCalls: [runTool(services.fleet, { step, interfaceId, runId, now: services.clock.now(), ceiling })] },
  }));
  return {
    plan,
    steps,
    status: plan.length > maxSteps ? "MaxIterations" : "Success",
    finalAnswer: finalAnswer(steps.map((s) => s.step)),
  };
}

/**
 * The assistant's endpoints: configuration, verdicts, capabilities, playbooks,
 * chat and agent runs, the settings with their revision rule, and administrator enrollment.
 * @param {import("../router.mjs").Router} router
 */
export function registerAssistantRoutes(router) {
  router.get("/api/ai/config", ({ services }) => ok(assistant(services).settings.config()));

  router.get("/api/ai/models/status", ({ services }) => {
    const runtime = assistant(services).settings.localRuntime;
    return ok({ ollamaAvailable: runtime.available, pulledTags: runtime.available ? runtime.pulledTags : [] });
  });

  router.get("/api/ai/playbooks", ({ url }) => {
    const product = (url.searchParams.get("product") ?? "norv").toLowerCase();
    return ok({ playbooks: product === "norv" ? GUIDE_PLAYBOOKS : [] });
  });

  router.get("/api/ai/capabilities", ({ services }) => ok(capabilityCatalog(assistant(services).settings)));

  router.post("/api/ai/topology/verdict", async ({ services, body }) => {
    const state = assistant(services);
    return ok(topologyVerdict(requireObject(await body()), state.settings, state.admission, services.clock.now()));
  });

  router.post("/api/ai/chat-stream", async (ctx) => {
    const input = requireObject(await ctx.body());
    const messages = input.messages;
    if (!Array.isArray(messages) || messages.length === 0) {
      throw new HttpError(400, "BAD_REQUEST", "messages must list the conversation");
    }
    const question = [...messages].reverse().find((m) => m && m.role === "user");
    if (!question || typeof question.content !== "string" || question.content.trim() === "") {
      throw new HttpError(400, "BAD_REQUEST", "The conversation has no question to answer");
    }
    const { settings, admission } = assistant(ctx.services);
    if (admission !== "normal" || !settings.isConfigured(settings.activeProvider)) {
      return streamReply(ctx, [{ done: true, error: "No model is admitted on this device right now." }]);
    }
    const { replyDeltas, deltaCharacters } = ctx.services.volume;
    if (replyDeltas > 0) {
      const long = [...longReplyDeltas(replyDeltas, deltaCharacters)].map((delta) => ({ delta }));
      return streamReply(ctx, [...long, { done: true, tokensUsed: Math.ceil((replyDeltas * deltaCharacters) / 4) }]);
    }
    const answer = chatAnswer(ctx.services.fleet, {
      question: question.content,
      context: input.context,
      posture: input.posture === "explain" ? "explain" : "ask",
    });
    const pieces = deltas(answer);
    const items = [...pieces.map((delta) => ({ delta })), { done: true, tokensUsed: Math.ceil(answer.length / 4) }];
    return streamReply(ctx, paced(items, ctx.services.options.streamStepMs));
  });

  router.post("/api/ai/agent-stream", async (ctx) => {
    const request = agentRequest(await ctx.body());
    const { services } = ctx;
    const { settings } = assistant(services);
    const stepMs = services.options.streamStepMs;
    if (request.planOnly) {
      const plan = proposePlan(services.fleet, request.prompt, request.context);
      const text = plan.map((step, i) => `${i + 1}. ${step}\n`).join("");
      return streamReply(ctx, paced([...deltas(text).map((delta) => ({ delta })), { done: true, plan }], stepMs));
    }
    const refusal = toolsRefusal(settings);
    if (refusal) return streamReply(ctx, [{ done: true, error: refusal }]);
    const run = runAttached(services, request);
    /** @type {Array<Record<string, unknown>>} */
    const items = [];
    for (const { text, step } of run.steps) {
      items.push({ delta: `Working on: ${text}` }, { step });
    }
    items.push({ done: true, status: run.status, finalAnswer: run.finalAnswer });
    return streamReply(ctx, paced(items, stepMs));
  });

  router.post("/api/ai/agent", async ({ services, body }) => {
    const request = agentRequest(await body());
    if (request.planOnly) {
      return ok({
        plan: proposePlan(services.fleet, request.prompt, request.context),
        steps: [],
        status: "Success",
        finalAnswer: "",
      });
    }
    const refusal = toolsRefusal(assistant(services).settings);
    if (refusal) throw new HttpError(403, "AUTONOMY_BLOCKED", refusal);
    const run = runAttached(services, request);
    return ok({
      plan: run.plan,
      steps: run.steps.map((s) => s.step),
      status: run.status,
      finalAnswer: run.finalAnswer,
    });
  });

  router.post("/api/ai/agent-runs", async ({ services, body }) => {
    const request = agentRequest(await body());
    const { settings, runs } = assistant(services);
    const refusal = toolsRefusal(settings);
    if (refusal) throw new HttpError(403, "AUTONOMY_BLOCKED", refusal);
    const run = runs.start({
      plan:
        request.approvedPlan && request.approvedPlan.length > 0
          ? request.approvedPlan
          : proposePlan(services.fleet, request.prompt, request.context),
      prompt: request.prompt,
      context: request.context,
      maxSteps: settings.operations.maxSteps,
      maxConcurrent: settings.operations.maxConcurrentBackground,
      ceiling: { maxAutonomy: settings.maxAutonomy, approvedPlan: request.approvedPlan ?? [] },
    });
    return ok({ runId: run.id }, 201);
  });

  // Registered before "/api/ai/agent-runs/:runId" would be matched by a POST of the same shape.
  router.post("/api/ai/agent-runs/stop-all", ({ services }) => ok({ stoppedRuns: assistant(services).runs.stopAll() }));

  router.get("/api/ai/agent-runs/:runId", ({ services, params }) => {
    const { runs } = assistant(services);
    return ok(runs.record(runs.get(params.runId)));
  });

  router.post("/api/ai/agent-runs/:runId/resume", ({ services, params }) => {
    const { runs } = assistant(services);
    return ok(runs.record(runs.resume(params.runId)));
  });

  router.get("/api/ai/agent-runs/:runId/stream", (ctx) => {
    const { runs } = assistant(ctx.services);
    runs.get(ctx.params.runId);
    return streamReply(ctx, runs.follow(ctx.params.runId));
  });

  registerSettingsRoutes(router);
  registerAdminRoutes(router);
}

/**
 * The effective settings and their narrow, revision-guarded writes. Writes
 * answer the revision they produced, never an empty body.
 * @param {import("../router.mjs").Router} router
 */
function registerSettingsRoutes(router) {
  router.get("/api/ai/settings/effective", ({ services }) => ok(assistant(services).settings.effective()));

  router.put("/api/ai/config", async ({ services, body }) => {
    const { settings } = assistant(services);
    settings.configureProvider(requireObject(await body()));
    return ok({ revision: settings.revision, activeProvider: settings.activeProvider });
  });

  router.delete("/api/ai/config/providers/:provider/credential", ({ services, params, url }) => {
    const { settings } = assistant(services);
    settings.removeCredential(params.provider, url.searchParams.get("expectedRevision") ?? undefined);
    return ok({ revision: settings.revision });
  });

  router.post("/api/ai/config/providers/:provider/test-connection", ({ services, params }) => {
    const { settings } = assistant(services);
    const id = settings.requireProvider(params.provider);
    if (!settings.isConfigured(id)) {
      throw new HttpError(400, "PROVIDER_INCOMPLETE", `${id} is not configured, so there is nothing to test`);
    }
    return ok({ provider: id, reachable: true, latencyMs: id === "local" ? 12 : 184 });
  });

  router.post("/api/ai/config/providers/:provider/target/reveal", async ({ services, params, body }) => {
    const input = requireObject(await body());
    const { settings } = assistant(services);
    const id = settings.requireProvider(params.provider);
    if (input.acknowledgePrivateTarget !== true) {
      throw new HttpError(400, "BAD_REQUEST", "Revealing a private target must be acknowledged");
    }
    const endpoint = settings.providers[id].endpoint;
    if (!endpoint) throw new HttpError(404, "NOT_FOUND", `${id} has no endpoint to reveal`);
    return ok({ provider: id, endpoint });
  });

  router.post("/api/ai/config/probe", async ({ services, body }) => {
    const { settings } = assistant(services);
    const outcome = settings.probe(requireObject(await body()));
    return ok({ ...outcome, revision: settings.revision });
  });

  router.put("/api/ai/config/autonomy", async ({ services, body }) => {
    const { settings } = assistant(services);
    settings.setAutonomy(requireObject(await body()));
    return ok({ revision: settings.revision, maxAutonomy: settings.maxAutonomy });
  });

  router.put("/api/ai/config/agent-override", async ({ services, body }) => {
    const { settings } = assistant(services);
    settings.setCapabilityOverride(requireObject(await body()));
    return ok({ revision: settings.revision, enabled: settings.capabilityOverride });
  });

  router.put("/api/ai/config/operations", async ({ services, body }) => {
    const { settings } = assistant(services);
    settings.setOperations(requireObject(await body()));
    return ok(settings.effective());
  });

  router.put("/api/ai/settings/hosted-inference", async ({ services, body }) => {
    const { settings } = assistant(services);
    settings.configureHosted(requireObject(await body()));
    return ok(settings.effective());
  });

  router.post("/api/ai/settings/support-bundle", ({ services }) => {
    const state = assistant(services);
    return ok({
      ...state.settings.supportBundle(),
      bridge: {
        processId: services.pid,
        uptimeSeconds: Math.max(0, Math.round((services.clock.now() - services.startedAt) / 1000)),
      },
      runs: [...state.runs.runs.values()].map((r) => ({ runId: r.id, state: r.state, steps: r.steps.length })),
    });
  });
}

/** The organisations a signed-in administrator may enroll this device with. */
const ORGANIZATIONS = [
  { id: "tenant-riverside", name: "Riverside Health", slug: "riverside", role: "owner" },
  { id: "tenant-lakeshore", name: "Lakeshore Clinics", slug: "lakeshore", role: "admin" },
];

/**
 * @param {RequestContext} ctx
 */
function requireBearer(ctx) {
  const header = ctx.req.headers.authorization ?? "";
  if (!/^Bearer \S+$/.test(header)) {
    throw new HttpError(401, "UNAUTHORIZED", "A signed-in administrator's access token is required");
  }
}

/** @param {import("../router.mjs").Router} router */
function registerAdminRoutes(router) {
  router.get("/api/ai/admin/status", ({ services }) => ok(assistant(services).settings.adminStatus()));

  router.get("/api/ai/admin/organizations", (ctx) => {
    requireBearer(ctx);
    return ok(ORGANIZATIONS);
  });

  router.post("/api/ai/admin/enrollment/start", async (ctx) => {
    requireBearer(ctx);
    const input = requireObject(await ctx.body());
    const tenantId = requireText(input, "tenantId");
    const displayName = requireText(input, "displayName").trim();
    if (!ORGANIZATIONS.some((o) => o.id === tenantId)) {
      throw new HttpError(404, "NOT_FOUND", `No organization '${tenantId}' for this administrator`);
    }
    const { settings } = assistant(ctx.services);
    settings.admin = {
      enrolled: true,
      tenantId,
      deviceName: displayName,
      lastSyncedAt: new Date(ctx.services.clock.now()).toISOString(),
      policyRevision: 1,
    };
    settings.bump();
    return ok(settings.adminStatus());
  });

  router.post("/api/ai/admin/sync", ({ services }) => {
    const { settings } = assistant(services);
    if (!settings.admin.enrolled) throw new HttpError(409, "NOT_ENROLLED", "This device is not enrolled");
    settings.admin.lastSyncedAt = new Date(services.clock.now()).toISOString();
    return ok(settings.adminStatus());
  });

  router.delete("/api/ai/admin/enrollment", ({ services }) => {
    const { settings } = assistant(services);
    if (!settings.admin.enrolled) throw new HttpError(404, "NOT_FOUND", "This device is not enrolled");
    settings.admin = { enrolled: false, tenantId: null, deviceName: null, lastSyncedAt: null, policyRevision: null };
    settings.bump();
    return ok(settings.adminStatus());
  });
}

/**
 * The settings an organisation's policy is to hold, by key.
 * @param {unknown} value
 * @returns {Record<string, import("../assistant/settings-store.mjs").ManagedSetting>}
 */
function managedSettings(value) {
  if (value === undefined) return {};
  const input = requireObject(value);
  /** @type {Record<string, import("../assistant/settings-store.mjs").ManagedSetting>} */
  const managed = {};
  for (const [key, entry] of Object.entries(input)) {
    const setting = requireObject(entry);
    const lockReason = setting.lockReason ?? "This setting is managed by your organization.";
    if (typeof lockReason !== "string") throw new HttpError(400, "BAD_REQUEST", `${key}.lockReason must be a text`);
    const allowedValues = setting.allowedValues;
    if (allowedValues !== undefined && allowedValues !== null && !Array.isArray(allowedValues)) {
      throw new HttpError(400, "BAD_REQUEST", `${key}.allowedValues must be a list or null`);
    }
    managed[key] = { lockReason, ...(allowedValues !== undefined ? { allowedValues } : {}) };
  }
  return managed;
}

/** @param {unknown} value */
function policyError(value) {
  if (value === undefined || value === null) return null;
  if (typeof value !== "string" || value === "")
    throw new HttpError(400, "BAD_REQUEST", "policyError must be a text or null");
  return value;
}

/** @param {unknown} value */
function optionalIssuer(value) {
  if (value === undefined) return undefined;
  if (typeof value !== "string" || value === "") throw new HttpError(400, "BAD_REQUEST", "issuer must be a text");
  return value;
}

/**
 * Control of the assistant's host for tests: pin the admission verdict, take
 * the local model away, pause a background run.
 * @param {import("../router.mjs").Router} control
 */
export function registerAssistantControl(control) {
  control.post("/__control/assistant", async ({ services, body }) => {
    const input = requireObject(await body());
    const state = assistant(services);
    if (input.admission !== undefined) {
      if (typeof input.admission !== "string" || !ADMISSION_MODES.includes(input.admission)) {
        throw new HttpError(400, "BAD_REQUEST", `admission must be one of ${ADMISSION_MODES.join(", ")}`);
      }
      state.admission = /** @type {import("../assistant/catalog.mjs").AdmissionMode} */ (input.admission);
    }
    if (input.localModelAvailable !== undefined) {
      if (typeof input.localModelAvailable !== "boolean") {
        throw new HttpError(400, "BAD_REQUEST", "localModelAvailable must be a boolean");
      }
      state.settings.localRuntime.available = input.localModelAvailable;
    }
    return ok({ admission: state.admission, localRuntime: state.settings.localRuntime });
  });

  control.post("/__control/assistant/organization", async ({ services, body }) => {
    const input = requireObject(await body());
    const { settings } = assistant(services);
    settings.setOrganization(
      managedSettings(input.settings),
      policyError(input.policyError),
      optionalIssuer(input.issuer),
    );
    return ok(settings.effective());
  });

  control.post("/__control/agent-runs/:runId/pause", ({ services, params }) => {
    const { runs } = assistant(services);
    return ok(runs.record(runs.pause(params.runId)));
  });
}
