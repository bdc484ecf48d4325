// @ts-check
import { HttpError } from "./http-io.mjs";

/**
 * @typedef {object} TriageFinding
 * @property {string} location
 * @property {string} severity
 * @property {string} message
 * @property {string} ruleId
 */

/** What a good value looks like for the fields the simulation breaks. */
const TARGET_FORMATS = {
  "PID.5": "FAMILY^GIVEN (XPN)",
  "PV1.3": "POINT OF CARE^ROOM^BED (PL)",
  "RXE.2": "NDC code^name^NDC (CWE)",
  "RXE.3": "decimal number (NM)",
  "RXE.5": "unit code (CWE)",
  "OBX.6": "UCUM unit as learned, e.g. mg/dL",
  "OBX.8": "N, L or H consistent with the reference range",
  "OBR.4": "LOINC code^name^LN (CWE)",
};

/**
 * Reads one field of an HL7 v2 message by a location such as "RXE.2".
 * @param {string} message
 * @param {string} location
 * @returns {string | undefined} undefined when the message has no such segment
 */
export function hl7Field(message, location) {
  const match = /^([A-Z][A-Z0-9]{2})\.(\d+)$/.exec(location);
  if (!match) return undefined;
  const [, name, number] = match;
  const segment = message
    .split(/\r\n|\r|\n/)
    .map((line) => line.split("|"))
    .find((fields) => fields[0] === name);
  if (!segment) return undefined;
  // In MSH the field separator itself is field 1, so every index shifts by one.
  const index = name === "MSH" ? Number(number) - 1 : Number(number);
  return segment[index] ?? "";
}

/**
 * @param {unknown} value
 * @returns {value is TriageFinding}
 */
function isFinding(value) {
  if (typeof value !== "object" || value === null) return false;
  const v = /** @type {Record<string, unknown>} */ (value);
  return ["location", "severity", "message", "ruleId"].every((key) => typeof v[key] === "string");
}

/**
 * The Bridge's procedural triage: the findings are clustered by field and rule,
 * the largest cluster is named as the root cause, and the confidence is the
 * amount of evidence (findings / 20, at most 1), not the odds of the fix.
 * @param {Record<string, unknown>} request
 */
export function triage(request) {
  const message = request.messageContent;
  const findings = request.validationErrors;
  if (typeof message !== "string" || message.trim() === "") {
    throw new HttpError(400, "BAD_REQUEST", "Triage needs the failing message in messageContent");
  }
  if (!Array.isArray(findings) || findings.length === 0 || !findings.every(isFinding)) {
    throw new HttpError(
      400,
      "BAD_REQUEST",
      "Triage needs at least one validation error with location, severity, message and ruleId",
    );
  }

  /** @type {Map<string, TriageFinding[]>} */
  const clusters = new Map();
  for (const finding of findings) {
    const key = `${finding.location}|${finding.ruleId}`;
    clusters.set(key, [...(clusters.get(key) ?? []), finding]);
  }
  const ordered = [...clusters.values()].sort((a, b) => b.length - a.length);
  const top = ordered[0][0];
  const others = ordered.length - 1;

  const rootCause =
    `${top.location} fails rule ${top.ruleId}: ${top.message}` +
    (others > 0 ? ` ${others} further field/rule cluster${others === 1 ? "" : "s"} point to the same sender.` : "");
  const suggestedFix =
    `Correct ${top.location} at the sending system so that it satisfies ${top.ruleId}; ` +
    "until then, hold or route affected messages for review rather than passing them downstream.";

  const locations = [...new Set(findings.map((f) => f.location))];
  const transformationSuggestions = locations.map((location) => {
    const observed = hl7Field(message, location);
    return {
      sourceField: location,
      sourceFormat: observed === undefined ? "not an HL7 v2 field" : observed === "" ? "(empty)" : observed,
      targetFormat:
        TARGET_FORMATS[/** @type {keyof typeof TARGET_FORMATS} */ (location)] ?? "value required by the rule",
      explanation: findings.find((f) => f.location === location)?.message ?? "",
    };
  });

  return {
    rootCause,
    suggestedFix,
    transformationSuggestions,
    confidence: Math.min(1, findings.length / 20),
    aiEnriched: false,
    interfaceId: typeof request.interfaceId === "string" ? request.interfaceId : "",
  };
}
