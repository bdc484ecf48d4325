// @ts-check
import { buildHl7Segments, hl7Timestamp, joinHl7, PATIENTS } from "./message-samples.mjs";

/** @typedef {import("./fleet.mjs").AlertRecord} AlertRecord */
/** @typedef {import("./fleet.mjs").Fleet} Fleet */

const HOUR_MS = 3_600_000;
const MINUTE_MS = 60_000;

/**
 * @typedef {object} CaseTemplate
 * @property {string} kind
 * @property {string} alertClass
 * @property {"critical" | "error" | "warning" | "info"} severity
 * @property {string} messageType Empty for findings that carry no message.
 * @property {(iface: string) => string} title
 * @property {string} [locator]
 * @property {string} [displayLabel]
 * @property {string} [ruleId]
 * @property {string} [authority]
 * @property {(fields: string[][]) => string} [observe] Breaks the message and answers the observed value.
 * @property {string} [expected]
 * @property {{ label: string, code?: string, codingSystem?: string }} [subject]
 * @property {string} [classification] Fixed data classification; otherwise they alternate.
 */

/**
 * @param {string[][]} segments
 * @param {string} name
 * @param {number} repetition
 */
function segment(segments, name, repetition = 1) {
  return segments.filter((s) => s[0] === name)[repetition - 1];
}

/**
 * Adds a second result to a lab message, so that repeated segments can be told apart.
 * @param {string[][]} segments
 * @param {string} unit
 */
function withPotassium(segments, unit) {
  segments.push(["OBX", "2", "NM", "2823-3^Potassium^LN", "", "5.9", unit, "3.5-5.1", "H", "", "", "F"]);
  return unit;
}

/** One template per detector kind; together they cover the seven classes. */
export const CASE_TEMPLATES = /** @type {CaseTemplate[]} */ ([
  {
    kind: "duplicate-delivery",
    alertClass: "RoutingProvenance",
    severity: "warning",
    messageType: "ORU^R01^ORU_R01",
    title: () => "Result delivered twice with the same control id",
    locator: "MSH.10",
    displayLabel: "Message control ID",
    ruleId: "NORV-DEDUP-001",
    authority: "Norv delivery monitor",
    observe: (s) => segment(s, "MSH")?.[9] ?? "",
    expected: "One delivery per control id within 10 minutes",
  },
  {
    kind: "sequence-violation",
    alertClass: "ClinicalContent",
    severity: "error",
    messageType: "ORU^R01^ORU_R01",
    title: () => "Final result arrived before its order was placed",
    locator: "OBR.2",
    displayLabel: "Placer order number",
    ruleId: "NORV-SEQ-004",
    authority: "Norv sequence monitor",
    observe: (s) => segment(s, "OBR")?.[2] ?? "",
    expected: "ORM^O01 before ORU^R01",
  },
  {
    kind: "dead-interface",
    alertClass: "DeliveryTransport",
    severity: "critical",
    messageType: "",
    title: (iface) => `No traffic on ${iface} for 45 minutes`,
  },
  {
    kind: "deviation",
    alertClass: "VendorSchemaDrift",
    severity: "warning",
    messageType: "ORU^R01^ORU_R01",
    title: () => "Result unit representation changed",
    locator: "OBX[2].6",
    displayLabel: "Units",
    ruleId: "NORV-FIELD-DRIFT",
    authority: "Learned baseline",
    observe: (s) => withPotassium(s, "mmol/l"),
    expected: "mmol/L",
    subject: { label: "Potassium", code: "2823-3", codingSystem: "LOINC" },
  },
  {
    kind: "content-validation",
    alertClass: "StructuralConformance",
    severity: "error",
    messageType: "ADT^A01^ADT_A01",
    title: () => "Patient name (PID.5) is empty on ADT^A01",
    locator: "PID.5",
    displayLabel: "Patient name",
    ruleId: "HL7-PID-005",
    authority: "HL7 v2.5.1",
    observe: (s) => {
      const pid = segment(s, "PID");
      if (pid) pid[5] = "";
      return "(empty)";
    },
    expected: "family^given",
  },
  {
    kind: "content-warning",
    alertClass: "SecurityPolicy",
    severity: "info",
    messageType: "ADT^A08^ADT_A01",
    title: () => "Sending facility is not on the approved sender list",
    locator: "MSH.4",
    displayLabel: "Sending facility",
    ruleId: "SITE-SEC-012",
    authority: "Site security profile",
    observe: (s) => {
      const msh = segment(s, "MSH");
      if (msh) msh[3] = "UH-ANNEX";
      return "UH-ANNEX";
    },
    expected: "UH",
  },
  {
    kind: "semantic-advisory",
    alertClass: "ClinicalContent",
    severity: "warning",
    messageType: "ORU^R01^ORU_R01",
    title: () => "Potassium result uses an unexpected unit",
    locator: "OBX[2].6.1",
    displayLabel: "Potassium units",
    ruleId: "SEM-F04",
    authority: "Norv clinical sense",
    observe: (s) => withPotassium(s, "mg/dL"),
    expected: "mmol/L",
    subject: { label: "Potassium", code: "2823-3", codingSystem: "LOINC" },
  },
  {
    kind: "identity-unresolved",
    alertClass: "PatientIdentity",
    severity: "error",
    messageType: "ADT^A04^ADT_A01",
    title: () => "Patient identifier not known to the MPI",
    locator: "PID.3",
    displayLabel: "Patient identifier list",
    ruleId: "MPI-LOOKUP-002",
    authority: "Enterprise MPI",
    observe: (s) => segment(s, "PID")?.[3]?.split("^")[0] ?? "",
    classification: "Identified",
  },
  {
    kind: "mpi-unreachable",
    alertClass: "PatientIdentity",
    severity: "warning",
    messageType: "",
    title: (iface) => `${iface}: MPI mpi.uh.example.org:8443 unreachable`,
  },
]);

/** HL7 interfaces that carry each template's message, by message code. */
const SEED_INTERFACES = {
  ORU: ["cerner-lab", "reference-lab-results"],
  ADT: ["epic-adt", "cerner-adt"],
  "": ["epic-adt", "cerner-lab", "reference-lab-results", "cerner-adt", "epic-pharmacy"],
};

/**
 * Fills the fleet with `count` open cases of the last day, one template after the
 * other, each with one to three occurrences, as feed alerts the case store groups.
 * Returns the alerts newest first.
 * @param {Fleet} fleet
 * @param {number} count
 * @param {number} now
 * @param {number} [maxOccurrences] At most this many occurrences per case (1 to 3).
 * @returns {AlertRecord[]}
 */
export function seedCaseAlerts(fleet, count, now, maxOccurrences = 3) {
  /** @type {AlertRecord[]} */
  const alerts = [];
  const span = 23 * HOUR_MS;
  for (let index = 0; index < count; index += 1) {
    const template = CASE_TEMPLATES[index % CASE_TEMPLATES.length];
    const ids = SEED_INTERFACES[/** @type {keyof typeof SEED_INTERFACES} */ (template.messageType.slice(0, 3))];
    const iface =
      fleet.findInterface(ids[Math.floor(index / CASE_TEMPLATES.length) % ids.length]) ?? fleet.interfaces[0];
    const { blueprint } = iface;
    const firstAt = now - span + Math.floor((span * index) / Math.max(1, count)) + MINUTE_MS;
    const occurrences = 1 + (index % Math.min(3, Math.max(1, maxOccurrences)));
    const classification = template.classification ?? (index % 2 === 0 ? "Synthetic" : "Deidentified");
    for (let n = 0; n < occurrences; n += 1) {
      const at = Math.min(now - MINUTE_MS, firstAt + n * 7 * MINUTE_MS);
      const when = new Date(at);
      const controlId = `SEED${hl7Timestamp(when)}${String(index).padStart(5, "0")}${n}`;
      const patient = PATIENTS[(index + n) % PATIENTS.length];
      /** @type {string | undefined} */
      let message;
      let observed = "";
      if (template.messageType !== "") {
        const segments = buildHl7Segments(template.messageType, patient, blueprint.sendingApplication, controlId, when);
        observed = template.observe?.(segments) ?? "";
        message = joinHl7(segments);
      }
      // Every third case of a kind with a message kept none of it for its older occurrences.
      const keepsMessage = message !== undefined && (n === occurrences - 1 || index % 3 !== 2);
      const findings = template.locator
        ? [
            {
              location: template.locator,
              severity: template.severity,
              message: template.title(blueprint.name),
              ruleId: template.ruleId ?? "",
            },
          ]
        : [];
      alerts.push({
        id: `alert-seed-${String(index).padStart(5, "0")}-${n}`,
        timestamp: when.toISOString(),
        filePath: "",
        severity: template.severity,
        summary: template.title(blueprint.name),
        errorCount: findings.filter((f) => f.severity === "error" || f.severity === "critical").length,
        warningCount: findings.filter((f) => f.severity === "warning").length,
        ...(template.messageType !== "" ? { messageType: template.messageType } : {}),
        sendingApplication: blueprint.sendingApplication,
        details: findings.map((f) => `${f.location}: ${f.message} (${f.ruleId})`),
        acknowledged: false,
        interfaceId: blueprint.id,
        interfaceName: blueprint.name,
        alertKind: template.kind,
        controlId,
        ...(keepsMessage && message !== undefined
          ? { structuredDetails: { originalMessage: message, validationErrors: findings } }
          : {}),
        seededCase: {
          key: `case-seed-${String(index).padStart(5, "0")}`,
          kind: template.kind,
          alertClass: template.alertClass,
          dataClassification: classification,
          findings: template.locator
            ? [
                {
                  rule: { id: template.ruleId ?? "", authorityLabel: template.authority ?? "" },
                  locator: { path: template.locator, displayLabel: template.displayLabel },
                  observed,
                  ...(template.expected ? { expected: template.expected } : {}),
                  ...(template.subject ? { subject: template.subject } : {}),
                },
              ]
            : [
                {
                  rule: { id: `NORV-${template.kind.toUpperCase()}`, authorityLabel: "Norv monitor" },
                  locator: { path: "MSH", displayLabel: "Message flow" },
                  observed: template.title(blueprint.name),
                },
              ],
        },
      });
    }
  }
  return alerts.sort((a, b) => b.timestamp.localeCompare(a.timestamp));
}
