// @ts-check
import { shortMessageType } from "./fleet.mjs";
import { HttpError } from "./http-io.mjs";
import { hl7Field } from "./triage.mjs";

/** @typedef {import("./fleet.mjs").AlertRecord} AlertRecord */
/** @typedef {import("./fleet.mjs").Fleet} Fleet */
/** @typedef {{ userId: string, displayName: string, email: string }} WorkspaceMember */

/** The people of the one local workspace; invented, like every other person here. */
export const WORKSPACE_MEMBERS = [
  { userId: "user-local", displayName: "Local Operator", email: "operator@example.org" },
  { userId: "user-pshah", displayName: "Priya Shah", email: "p.shah@example.org" },
  { userId: "user-mokoro", displayName: "Marcus Okoro", email: "m.okoro@example.org" },
];

/** The acting user of writes, which carry no identity of their own. */
const ACTOR = "local-operator";

const ALERT_CLASS = {
  validation_failure: "StructuralConformance",
  format_drift: "VendorSchemaDrift",
  clinical_range: "ClinicalContent",
  latency: "DeliveryTransport",
  silence: "DeliveryTransport",
};

const SEVERITY_RANK = { info: 0, warning: 1, error: 2, critical: 3 };

export const CASE_STATUSES = ["Open", "Investigating", "Resolved"];

/**
 * @typedef {object} Occurrence
 * @property {string} id
 * @property {AlertRecord} alert
 */

/**
 * @typedef {object} AlertCaseState
 * @property {string} id
 * @property {string} title
 * @property {string} status
 * @property {"info" | "warning" | "error" | "critical"} effectiveSeverity
 * @property {string} alertClass
 * @property {string} alertKind
 * @property {string} interfaceId
 * @property {string} interfaceName
 * @property {string} channelName
 * @property {string} [standard]
 * @property {string} [messageType]
 * @property {string} transport
 * @property {string} firstSeenAt
 * @property {string} lastSeenAt
 * @property {string | null} acknowledgedAt
 * @property {WorkspaceMember | null} assignee
 * @property {number} version
 * @property {Occurrence[]} occurrences newest first
 * @property {Array<{ id: string, actorId: string, kind: string, occurredAt: string, metadata?: Record<string, unknown> }>} activity
 * @property {string | null} resolutionCode
 * @property {string | null} silencedUntil
 */

/**
 * The Bridge's alert cases: every occurrence of one finding on one interface,
 * grouped, with status, owner, notes, history and a version that every write
 * must name. Cases are built from the fleet's alerts as they arrive.
 */
export class AlertCaseStore {
  /** @param {Fleet} fleet */
  constructor(fleet) {
    this.fleet = fleet;
    /** @type {Map<string, AlertCaseState>} */
    this.cases = new Map();
    /** @type {Set<string>} */
    this.ingested = new Set();
    this.activitySequence = 0;
    /** Set by the version-conflict fault: the next bulk write finds its last target changed. */
    this.bulkConflictArmed = false;
  }

  /** Takes in alerts raised since the last call, oldest first. */
  sync() {
    const fresh = this.fleet.alertList.filter((alert) => !this.ingested.has(alert.id)).reverse();
    for (const alert of fresh) {
      this.ingested.add(alert.id);
      this.#addOccurrence(alert);
    }
  }

  /** @param {string} id */
  get(id) {
    this.sync();
    const found = this.cases.get(id);
    if (!found) throw new HttpError(404, "NOT_FOUND", `No alert case '${id}'`);
    return found;
  }

  /** @param {string} occurrenceId */
  findOccurrence(occurrenceId) {
    this.sync();
    for (const alertCase of this.cases.values()) {
      const occurrence = alertCase.occurrences.find((o) => o.id === occurrenceId);
      if (occurrence) return { alertCase, occurrence };
    }
    throw new HttpError(404, "NOT_FOUND", `No alert occurrence '${occurrenceId}'`);
  }

  /**
   * Refuses a write made against an older version of the case.
   * @param {AlertCaseState} alertCase
   * @param {unknown} expectedVersion
   */
  checkVersion(alertCase, expectedVersion) {
    if (expectedVersion === undefined || expectedVersion === null) {
      throw new HttpError(400, "BAD_REQUEST", "expectedVersion is required");
    }
    if (expectedVersion !== alertCase.version) {
      throw new HttpError(
        409,
        "VERSION_CONFLICT",
        `Alert case ${alertCase.id} changed since it was read (now version ${alertCase.version}); reload it and try again`,
      );
    }
  }

  /**
   * Records a change: a history entry and a new version.
   * @param {AlertCaseState} alertCase
   * @param {string} kind
   * @param {Record<string, unknown>} [metadata]
   */
  record(alertCase, kind, metadata) {
    this.activitySequence += 1;
    alertCase.activity.unshift({
      id: `activity-${this.activitySequence}`,
      actorId: ACTOR,
      kind,
      occurredAt: new Date(this.fleet.clock()).toISOString(),
      ...(metadata ? { metadata } : {}),
    });
    alertCase.version += 1;
  }

  /**
   * The workbench: the cases matching a query, most recently seen first.
   * @param {URLSearchParams} q
   */
  query(q) {
    this.sync();
    const search = q.get("search")?.toLowerCase() || undefined;
    const statuses = q.get("status")?.split(",").filter(Boolean);
    const from = q.get("from") ? Date.parse(/** @type {string} */ (q.get("from"))) : undefined;
    const to = q.get("to") ? Date.parse(/** @type {string} */ (q.get("to"))) : undefined;
    const acknowledged = q.get("acknowledged");
    const limitText = q.get("limit");
    const limit = limitText ? Number(limitText) : 100;
    if (!Number.isInteger(limit) || limit < 1)
      throw new HttpError(400, "BAD_REQUEST", "limit must be a positive integer");
    /** @param {string} key @param {string} value */
    const equals = (key, value) => !q.get(key) || q.get(key) === value;
    const matching = [...this.cases.values()]
      .filter(
        (c) =>
          (search === undefined ||
            [c.title, c.interfaceName, c.id, c.interfaceId].some((t) => t.toLowerCase().includes(search))) &&
          (statuses === undefined || statuses.includes(c.status)) &&
          equals("severity", c.effectiveSeverity) &&
          equals("alertClass", c.alertClass) &&
          equals("alertKind", c.alertKind) &&
          equals("interfaceId", c.interfaceId) &&
          (!q.get("interfaceIdPrefix") ||
            c.interfaceId.startsWith(/** @type {string} */ (q.get("interfaceIdPrefix")))) &&
          (!q.get("ownerId") || c.assignee?.userId === q.get("ownerId")) &&
          (acknowledged === null || (acknowledged === "true") === (c.acknowledgedAt !== null)) &&
          (from === undefined || Date.parse(c.lastSeenAt) >= from) &&
          (to === undefined || Date.parse(c.lastSeenAt) <= to),
      )
      .sort((a, b) => b.lastSeenAt.localeCompare(a.lastSeenAt));
    return { items: matching.slice(0, limit).map(caseRecord), total: matching.length };
  }

  /** @param {AlertRecord} alert */
  #addOccurrence(alert) {
    const id =
      alert.seededCase?.key ??
      `case-${alert.interfaceId}-${slug(alert.alertKind)}-${slug(alert.summary)}`.slice(0, 120);
    let alertCase = this.cases.get(id);
    const messageType = shortMessageType(alert.messageType);
    if (!alertCase) {
      alertCase = {
        id,
        title: alert.summary,
        status: "Open",
        effectiveSeverity: alert.severity,
        alertClass:
          alert.seededCase?.alertClass ??
          ALERT_CLASS[/** @type {keyof typeof ALERT_CLASS} */ (alert.alertKind)] ??
          "StructuralConformance",
        alertKind: alert.seededCase?.kind ?? (alert.alertKind === "format_drift" ? "deviation" : slug(alert.alertKind)),
        interfaceId: alert.interfaceId,
        interfaceName: alert.interfaceName,
        channelName: this.fleet.findInterface(alert.interfaceId)?.blueprint.channelName ?? alert.interfaceId,
        ...(messageType !== undefined ? { messageType } : {}),
        transport: this.fleet.findInterface(alert.interfaceId)?.blueprint.transport ?? "",
        firstSeenAt: alert.timestamp,
        lastSeenAt: alert.timestamp,
        acknowledgedAt: alert.acknowledged ? alert.timestamp : null,
        assignee: null,
        version: 1,
        occurrences: [],
        activity: [],
        resolutionCode: null,
        silencedUntil: null,
      };
      const standard = this.fleet.findInterface(alert.interfaceId)?.blueprint.standard;
      if (standard) alertCase.standard = standard;
      this.cases.set(id, alertCase);
    } else {
      alertCase.lastSeenAt = alert.timestamp;
      if (SEVERITY_RANK[alert.severity] > SEVERITY_RANK[alertCase.effectiveSeverity]) {
        alertCase.effectiveSeverity = alert.severity;
      }
      // A finding that comes back after resolution reopens its case.
      if (alertCase.status === "Resolved") {
        alertCase.status = "Open";
        this.record(alertCase, "reopened", { occurrenceId: `occ-${alert.id}` });
      }
      alertCase.version += 1;
    }
    alertCase.occurrences.unshift({ id: `occ-${alert.id}`, alert });
  }
}

/** @param {string} text */
function slug(text) {
  return text
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, "-")
    .replace(/^-|-$/g, "");
}

/**
 * The case as the pages read it.
 * @param {AlertCaseState} c
 */
export function caseRecord(c) {
  const latest = c.occurrences[0]?.alert;
  return {
    id: c.id,
    title: c.title,
    status: c.status,
    effectiveSeverity: c.effectiveSeverity,
    alertClass: c.alertClass,
    alertKind: c.alertKind,
    facilityName: "University Hospital",
    interfaceId: c.interfaceId,
    interfaceName: c.interfaceName,
    channelName: c.channelName,
    ...(c.standard ? { standard: c.standard } : {}),
    ...(c.messageType ? { messageType: c.messageType } : {}),
    latestDeliveryState: latest && latest.errorCount > 0 ? "Held" : "Delivered",
    transport: c.transport,
    firstSeenAt: c.firstSeenAt,
    lastSeenAt: c.lastSeenAt,
    occurrenceCount: c.occurrences.length,
    acknowledgedAt: c.acknowledgedAt,
    assignee: c.assignee,
    workspaceId: "local",
    version: c.version,
  };
}

/**
 * @param {Occurrence} occurrence
 */
export function occurrenceRecord(occurrence) {
  const { alert } = occurrence;
  const hasMessage = alert.structuredDetails !== undefined;
  const receivingApplication = alert.structuredDetails?.originalMessage.startsWith("MSH|")
    ? alert.structuredDetails.originalMessage.split("\r")[0].split("|")[4]
    : undefined;
  const messageType = alert.messageType;
  return {
    id: occurrence.id,
    observedAt: alert.timestamp,
    ...(messageType?.includes("^") ? { standard: "HL7 v2", standardVersion: "2.5.1" } : {}),
    ...(messageType ? { messageType: shortMessageType(messageType) } : {}),
    messageControlId: alert.controlId,
    sendingApplication: alert.sendingApplication,
    sendingFacility: "UH",
    ...(receivingApplication ? { receivingApplication } : {}),
    deliveryState: alert.errorCount > 0 ? "Held" : "Delivered",
    acknowledgementState: alert.errorCount > 0 ? "NegativeAcknowledged" : "Acknowledged",
    acknowledgementCode: alert.errorCount > 0 ? "AE" : "AA",
    dataClassification: alert.seededCase?.dataClassification ?? "Synthetic",
    evidenceAvailable: hasMessage,
  };
}

/**
 * The findings of an occurrence: the failed rules with where they failed and what was seen.
 * @param {AlertRecord} alert
 */
export function findingRecords(alert) {
  if (alert.seededCase) return alert.seededCase.findings;
  const message = alert.structuredDetails?.originalMessage ?? "";
  const findings = alert.structuredDetails?.validationErrors ?? [];
  if (findings.length === 0) {
    return [
      {
        rule: { id: `NORV-${alert.alertKind.toUpperCase()}`, authorityLabel: "Norv monitor" },
        locator: { path: "MSH", displayLabel: "Message flow" },
        observed: alert.summary,
      },
    ];
  }
  return findings.map((finding) => {
    const observed = hl7Field(message, finding.location);
    return {
      rule: {
        id: finding.ruleId.startsWith("DRIFT") ? "NORV-FIELD-DRIFT" : finding.ruleId,
        authorityLabel: finding.ruleId.startsWith("DRIFT") ? "Learned baseline" : "HL7 v2.5.1",
      },
      locator: { path: finding.location, displayLabel: finding.message.split(/[ ,.]/).slice(0, 3).join(" ") },
      observed: observed === undefined ? finding.message : observed === "" ? "(empty)" : observed,
    };
  });
}

/** Patient fields that the masked evidence hides. */
const PROTECTED_FIELDS = ["PID.3", "PID.5", "PID.7", "PID.11"];

/**
 * The message behind an occurrence, masked unless revealed, with the failing
 * fields marked.
 * @param {Occurrence} occurrence
 * @param {boolean} reveal
 */
export function evidenceRecord(occurrence, reveal) {
  const { alert } = occurrence;
  const original = alert.structuredDetails?.originalMessage;
  if (original === undefined)
    throw new HttpError(404, "NOT_FOUND", "No message evidence was retained for this occurrence");
  const isHl7 = original.startsWith("MSH|");
  const segments = original.split("\r").map((line) => line.split("|"));
  if (isHl7 && !reveal) {
    for (const location of PROTECTED_FIELDS) {
      const [name, number] = location.split(".");
      const segment = segments.find((s) => s[0] === name);
      if (segment && segment[Number(number)]) segment[Number(number)] = "***";
    }
  }
  const content = isHl7 ? segments.map((s) => s.join("|")).join("\r") : original;
  /** @type {Array<{ start: number, length: number, label: string }>} */
  const highlights = [];
  if (isHl7) {
    for (const finding of alert.structuredDetails?.validationErrors ?? []) {
      const [name, number] = finding.location.split(".");
      let offset = 0;
      for (const segment of segments) {
        if (segment[0] === name) {
          const index = Number(number);
          const start = offset + segment.slice(0, index).join("|").length + 1;
          highlights.push({ start, length: (segment[index] ?? "").length, label: finding.message });
          break;
        }
        offset += segment.join("|").length + 1;
      }
    }
  }
  return {
    occurrenceId: occurrence.id,
    content,
    format: isHl7 ? "hl7-v2" : alert.interfaceId.startsWith("fhir") ? "fhir-json" : "ncpdp-telecom",
    highlights,
    isMasked: isHl7 && !reveal,
    dataClassification: alert.seededCase?.dataClassification ?? "Synthetic",
  };
}
