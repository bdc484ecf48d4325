// @ts-check
import crypto from "node:crypto";
import { shortMessageType } from "../fleet.mjs";
import { PATIENTS } from "../message-samples.mjs";
import { HOUR_MS } from "../traffic-series.mjs";

/** @typedef {import("../fleet.mjs").Fleet} Fleet */

/**
 * The assistant's answers. The stand-in has no model: it answers from the
 * fleet's own figures with fixed sentence shapes, so the page can be driven
 * through every path of chat, planning and tool runs with believable content.
 */

/**
 * @typedef {object} AgentToolCall
 * @property {string} tool
 * @property {string} arguments JSON text of the call's arguments.
 * @property {string} result JSON text of the structured tool result.
 * @property {string} executionStatus
 * @property {string} [verificationStatus]
 * @property {string} [verification]
 */

/** @typedef {{ toolCalls: AgentToolCall[] }} AgentStep */

/** @param {unknown} value */
const sha256 = (value) => `sha256:${crypto.createHash("sha256").update(String(value)).digest("hex")}`;

/**
 * Finds the interface a request is about: one named in the context or the text.
 * @param {Fleet} fleet
 * @param {unknown} context
 * @param {string} text
 */
export function interfaceInView(fleet, context, text) {
  const haystack = `${JSON.stringify(context ?? {})} ${text}`;
  return fleet.interfaces.find((i) => haystack.includes(i.blueprint.id))?.blueprint.id;
}

/**
 * Splits a text into the small pieces a model would stream.
 * @param {string} text
 */
export function deltas(text) {
  return text.match(/\S+\s*/g) ?? [];
}

/**
 * A chat answer from the fleet's current figures.
 * @param {Fleet} fleet
 * @param {{ question: string, context: unknown, posture: string }} request
 */
export function chatAnswer(fleet, request) {
  const status = fleet.status();
  const interfaceId = interfaceInView(fleet, request.context, request.question);
  const records = fleet.interfaceRecords();
  const record = records.find((r) => r.id === interfaceId);
  const alerts = fleet.alerts({ sinceHours: 24 }).filter((a) => !interfaceId || a.interfaceId === interfaceId);
  /** @type {Map<string, number>} */
  const kinds = new Map();
  for (const alert of alerts) kinds.set(alert.alertKind, (kinds.get(alert.alertKind) ?? 0) + 1);
  const topKind = [...kinds].sort((a, b) => b[1] - a[1])[0];
  const scope = record ? `${record.name} (${record.id})` : "the fleet";
  const findings = [
    record
      ? `${record.name} is ${record.status}, with ${record.metrics.totalMessagesProcessed} messages and an error rate of ${record.metrics.errorRate}% over the last 24 hours.`
      : `${status.activeInterfaces} interfaces are running and ${status.stoppedInterfaces} stopped; today's error rate is ${status.errorRate}%.`,
    `${alerts.length} alerts were raised on ${scope} in the last 24 hours` +
      (topKind ? `, most of them ${topKind[0].replace(/_/g, " ")} (${topKind[1]}).` : "."),
  ];
  if (request.posture === "explain") {
    return [
      "Findings:",
      ...findings.map((f) => `- ${f}`),
      "",
      "Interpretation:",
      topKind
        ? `- A run of ${topKind[0].replace(/_/g, " ")} alerts usually points at one sender change rather than many separate faults; compare the first occurrence with the sender's last release.`
        : "- Nothing stands out; the interface behaves as its baseline predicts.",
    ].join("\n");
  }
  return findings.join(" ");
}

/**
 * The steps the assistant proposes for a request.
 * @param {Fleet} fleet
 * @param {string} prompt
 * @param {unknown} context
 */
export function proposePlan(fleet, prompt, context) {
  const interfaceId = interfaceInView(fleet, context, prompt);
  const scope = interfaceId ?? "the fleet";
  const lower = prompt.toLowerCase();
  if (lower.includes("acknowledge")) {
    return [`List the alerts of the last 24 hours on ${scope}`, `Acknowledge the open alerts on ${scope}`];
  }
  if (lower.includes("trace") || lower.includes("control id")) {
    return [
      `Trace the patient or control id across the interfaces`,
      `Read the alerts on each interface the trace touches`,
      `Name the step where the expected sequence broke`,
    ];
  }
  return [
    `Read the fleet status and the interface figures for ${scope}`,
    `List the alerts of the last 24 hours on ${scope}`,
    `Cluster the alerts by finding and message type`,
    `Summarise the likely root cause with evidence`,
  ];
}

/**
 * Picks the tool for a plan step from its words.
 * @param {string} step
 */
function toolFor(step) {
  const lower = step.toLowerCase();
  if (lower.includes("acknowledge")) return "norv.acknowledge_alerts";
  if (lower.includes("trace")) return "norv.trace_patient";
  if (lower.includes("cluster") || lower.includes("group") || lower.includes("root cause")) {
    return "norv.cluster_alerts";
  }
  if (lower.includes("alert")) return "norv.list_alerts";
  if (lower.includes("traffic") || lower.includes("figure") || lower.includes("error rate")) {
    return "norv.interface_metrics";
  }
  return "norv.fleet_status";
}

/**
 * The approval ceiling a run's tools execute under, and the plan steps the user approved.
 * @typedef {{ maxAutonomy: string, approvedPlan: string[] }} ToolCeiling
 */

/** Tools that change the fleet rather than read it. */
const WRITE_TOOLS = new Set(["norv.acknowledge_alerts"]);

/**
 * Why the ceiling refuses a write tool for a step, or null when it may run.
 * @param {ToolCeiling | undefined} ceiling
 * @param {string} step
 */
function writeRefusal(ceiling, step) {
  const maxAutonomy = ceiling?.maxAutonomy ?? "advisory";
  if (maxAutonomy === "approved-writes") {
    return ceiling?.approvedPlan.includes(step)
      ? null
      : {
          code: "WRITE_NOT_APPROVED",
          reason: "This change was not in the plan you approved.",
          remedy: "Approve a plan that includes this step.",
        };
  }
  return {
    code: "AUTONOMY_CEILING",
    reason: `The approval ceiling ${maxAutonomy === "read-only" ? "Read-only tools" : "Advisory"} does not allow changes.`,
    remedy: "Raise the maximum autonomy to Approved changes in Settings → AI.",
  };
}

/**
 * A tool call the ceiling refused: nothing ran, and the result says why.
 * @param {string} tool
 * @param {Record<string, unknown>} args
 * @param {{ code: string, reason: string, remedy: string }} unavailable
 * @returns {AgentToolCall}
 */
function refusedCall(tool, args, unavailable) {
  const result = {
    status: "refused",
    safeSummary: `Refused: ${unavailable.reason}`,
    artifacts: [],
    evidence: [],
    citations: [],
    unavailable,
    verification: { status: "not-required", evidenceArtifactIds: [] },
  };
  return {
    tool,
    arguments: JSON.stringify(args),
    result: JSON.stringify(result),
    executionStatus: "Refused",
  };
}

/**
 * Runs one tool over the fleet and answers its structured result. A tool that
 * changes the fleet runs only within the ceiling: under "approved-writes" and
 * for a step the user approved.
 * @param {Fleet} fleet
 * @param {{ step: string, interfaceId?: string, runId: string, now: number, ceiling?: ToolCeiling }} call
 * @returns {AgentToolCall}
 */
export function runTool(fleet, call) {
  const tool = toolFor(call.step);
  const { interfaceId, now } = call;
  /** @type {Record<string, unknown>} */
  const args = interfaceId ? { interfaceId } : {};
  if (WRITE_TOOLS.has(tool)) {
    const refusal = writeRefusal(call.ceiling, call.step);
    if (refusal) return refusedCall(tool, args, refusal);
  }
  /** @type {unknown} */
  let machine;
  let summary;
  let artifactType;
  let codecId;
  if (tool === "norv.list_alerts" || tool === "norv.cluster_alerts") {
    args.sinceHours = 24;
    const alerts = fleet.alerts({ sinceHours: 24 }).filter((a) => !interfaceId || a.interfaceId === interfaceId);
    /** @type {Map<string, { alertKind: string, messageType: string, count: number }>} */
    const clusters = new Map();
    for (const alert of alerts) {
      const messageType = shortMessageType(alert.messageType) ?? "none";
      const key = `${alert.alertKind} ${messageType}`;
      const entry = clusters.get(key) ?? { alertKind: alert.alertKind, messageType, count: 0 };
      entry.count += 1;
      clusters.set(key, entry);
    }
    const ranked = [...clusters.values()].sort((a, b) => b.count - a.count);
    if (tool === "norv.list_alerts") {
      machine = { alertCount: alerts.length, alertIds: alerts.slice(0, 20).map((a) => a.id) };
      summary = `${alerts.length} alerts in the last 24 hours`;
      artifactType = "alert-list";
      codecId = "validation";
    } else {
      machine = { clusters: ranked };
      summary = ranked[0]
        ? `${ranked.length} clusters; the largest is ${ranked[0].alertKind.replace(/_/g, " ")} on ${ranked[0].messageType} (${ranked[0].count})`
        : "No alerts to cluster";
      artifactType = "alert-clusters";
      codecId = "evidence-pack";
    }
  } else if (tool === "norv.acknowledge_alerts") {
    const open = fleet
      .alerts({ sinceHours: 24 })
      .filter((a) => !a.acknowledged && (!interfaceId || a.interfaceId === interfaceId));
    for (const alert of open) alert.acknowledged = true;
    machine = { acknowledged: open.map((a) => a.id) };
    summary = `${open.length} alert${open.length === 1 ? "" : "s"} acknowledged`;
    artifactType = "alert-acknowledgements";
    codecId = "validation";
  } else if (tool === "norv.trace_patient") {
    const patient = PATIENTS[0];
    args.patientId = patient.mrn;
    machine = { patientId: patient.mrn, interfaces: ["epic-adt", "epic-pharmacy", "cerner-lab"] };
    summary = `Patient ${patient.mrn} crossed 3 interfaces; the medication order has no dispense`;
    artifactType = "patient-trace";
    codecId = "diff";
  } else if (tool === "norv.interface_metrics") {
    const records = fleet.interfaceRecords().filter((r) => !interfaceId || r.id === interfaceId);
    machine = records.map((r) => ({ interfaceId: r.id, status: r.status, ...r.metrics }));
    const messages = records.reduce((sum, r) => sum + r.metrics.totalMessagesProcessed, 0);
    summary = `${messages} messages over 24 hours on ${records.length} interface${records.length === 1 ? "" : "s"}`;
    artifactType = "interface-scorecard";
    codecId = "scorecard";
  } else {
    machine = fleet.status();
    summary = `Fleet ${fleet.status().overallStatus}: ${fleet.status().activeInterfaces} interfaces running`;
    artifactType = "fleet-status";
    codecId = "scorecard";
  }
  const body = JSON.stringify(machine);
  const artifactId = sha256(`${call.runId} ${tool} ${body}`);
  const createdAt = new Date(now).toISOString();
  const result = {
    status: "succeeded",
    safeSummary: summary,
    machine,
    artifacts: [
      {
        artifactFormatVersion: 1,
        artifactId,
        artifactType,
        codecId,
        codecVersion: 1,
        mediaType: "application/json",
        dataClass: "D1",
        byteLength: Buffer.byteLength(body),
        createdAtUtc: createdAt,
        expiresAtUtc: new Date(now + 24 * HOUR_MS).toISOString(),
        provenance: {
          capabilityId: "shared.brisa-run",
          operationRef: tool,
          runId: call.runId,
          inputArtifactIds: [],
          engineVersion: "standin-1",
        },
      },
    ],
    evidence: [{ artifactId, relationship: "derived-from-metrics-store" }],
    citations: [
      { label: interfaceId ? `Interface ${interfaceId}` : "Fleet overview", target: interfaceId ? "/sources" : "/" },
    ],
    verification: {
      status: "passed",
      verifiedAtUtc: createdAt,
      summary: "Figures re-read from the metrics store",
      evidenceArtifactIds: [artifactId],
    },
  };
  return {
    tool,
    arguments: JSON.stringify(args),
    result: JSON.stringify(result),
    executionStatus: "Succeeded",
    verificationStatus: "Passed",
    verification: "Figures re-read from the metrics store",
  };
}

/**
 * The answer that closes a run, from what its steps found.
 * @param {AgentStep[]} steps
 */
export function finalAnswer(steps) {
  const summaries = steps.flatMap((s) =>
    s.toolCalls.map((c) => {
      try {
        return /** @type {{ safeSummary: string }} */ (JSON.parse(c.result)).safeSummary;
      } catch {
        return c.result;
      }
    }),
  );
  if (summaries.length === 0) return "No steps were run.";
  return `Done. ${summaries.join(". ")}.`;
}
