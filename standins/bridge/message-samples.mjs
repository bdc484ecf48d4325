// @ts-check

/**
 * Fictional patients. Every identifier, name and address here is invented;
 * the simulated messages and traces are built from them.
 */
export const PATIENTS = [
  {
    mrn: "100234",
    account: "ACC-001",
    family: "DOE",
    given: "JANE",
    dob: "19800412",
    sex: "F",
    street: "123 MAPLE AVE",
  },
  {
    mrn: "100871",
    account: "ACC-002",
    family: "RIVERA",
    given: "SAM",
    dob: "19650930",
    sex: "M",
    street: "48 HARBOR LN",
  },
  {
    mrn: "101455",
    account: "ACC-003",
    family: "OKAFOR",
    given: "ADA",
    dob: "19920217",
    sex: "F",
    street: "9 BIRCH CT",
  },
  {
    mrn: "102006",
    account: "ACC-004",
    family: "LINDQVIST",
    given: "ERIK",
    dob: "19431105",
    sex: "M",
    street: "702 ELM ST",
  },
  {
    mrn: "102390",
    account: "ACC-005",
    family: "NAKAMURA",
    given: "YUKI",
    dob: "20010621",
    sex: "F",
    street: "15 CEDAR WAY",
  },
];

/** @typedef {(typeof PATIENTS)[number]} Patient */

/**
 * @typedef {object} Finding
 * @property {string} location
 * @property {"critical" | "error" | "warning" | "info"} severity
 * @property {string} message
 * @property {string} ruleId
 */

/**
 * One kind of problem an interface can raise an alert for.
 * @typedef {object} AlertTemplate
 * @property {string} alertKind
 * @property {ReadonlyArray<"critical" | "error" | "warning" | "info">} severities
 * @property {string} messageType
 * @property {string} summary
 * @property {Finding[]} findings
 * @property {(fields: string[][]) => void} [mutate] Breaks the sample message the way the finding says.
 * @property {boolean} [withoutMessage] Transport-level alerts carry no message.
 */

/**
 * @param {string[][]} segments
 * @param {string} name
 * @param {number} field
 * @param {string} value
 */
function setField(segments, name, field, value) {
  const segment = segments.find((s) => s[0] === name);
  if (!segment) return;
  while (segment.length <= field) segment.push("");
  segment[field] = value;
}

/** @type {Record<string, AlertTemplate[]>} */
export const ALERT_TEMPLATES = {
  adt: [
    {
      alertKind: "validation_failure",
      severities: ["error", "critical"],
      messageType: "ADT^A01^ADT_A01",
      summary: "Patient name (PID.5) is empty on ADT^A01",
      findings: [
        {
          location: "PID.5",
          severity: "error",
          message: "Patient Name is required but empty.",
          ruleId: "HL7-PID-005",
        },
      ],
      mutate: (s) => setField(s, "PID", 5, ""),
    },
    {
      alertKind: "format_drift",
      severities: ["warning", "info"],
      messageType: "ADT^A08^ADT_A01",
      summary: "PID.5 name format drift detected",
      findings: [
        {
          location: "PID.5",
          severity: "warning",
          message: "Name arrives as one component where family^given was learned.",
          ruleId: "DRIFT-PID-005",
        },
      ],
      mutate: (s) => setField(s, "PID", 5, "JANE DOE"),
    },
    {
      alertKind: "validation_failure",
      severities: ["warning"],
      messageType: "ADT^A04^ADT_A01",
      summary: "Assigned patient location (PV1.3) missing on ADT^A04",
      findings: [
        {
          location: "PV1.3",
          severity: "warning",
          message: "Assigned Patient Location is empty for an inpatient visit.",
          ruleId: "HL7-PV1-003",
        },
      ],
      mutate: (s) => setField(s, "PV1", 3, ""),
    },
  ],
  pharmacy: [
    {
      alertKind: "validation_failure",
      severities: ["critical", "error"],
      messageType: "RDE^O11^RDE_O11",
      summary: "Medication order missing drug code (RXE.2) on RDE^O11",
      findings: [
        {
          location: "RXE.2",
          severity: "error",
          message: "Give Code (drug identifier) is empty — pharmacy cannot dispense.",
          ruleId: "HL7-RXE-002",
        },
      ],
      mutate: (s) => setField(s, "RXE", 2, ""),
    },
    {
      alertKind: "validation_failure",
      severities: ["error", "warning"],
      messageType: "RDE^O11^RDE_O11",
      summary: "Give amount (RXE.3) is not numeric on RDE^O11",
      findings: [
        {
          location: "RXE.3",
          severity: "error",
          message: "Give Amount - Minimum must be numeric.",
          ruleId: "HL7-RXE-003",
        },
        {
          location: "RXE.5",
          severity: "warning",
          message: "Give Units missing while an amount is present.",
          ruleId: "HL7-RXE-005",
        },
      ],
      mutate: (s) => {
        setField(s, "RXE", 3, "ten");
        setField(s, "RXE", 5, "");
      },
    },
  ],
  lab: [
    {
      alertKind: "clinical_range",
      severities: ["warning", "info"],
      messageType: "ORU^R01^ORU_R01",
      summary: "Result value outside reference range on ORU^R01",
      findings: [
        {
          location: "OBX.8",
          severity: "warning",
          message: "Abnormal flag H sent on a value inside the stated reference range.",
          ruleId: "HL7-OBX-008",
        },
      ],
      mutate: (s) => setField(s, "OBX", 8, "H"),
    },
    {
      alertKind: "format_drift",
      severities: ["warning"],
      messageType: "ORU^R01^ORU_R01",
      summary: "OBX-6 unit drift mmol/L vs mg/dL on glucose result",
      findings: [
        {
          location: "OBX.6",
          severity: "warning",
          message: "Units mmol/L differ from the learned mg/dL for LOINC 2345-7.",
          ruleId: "DRIFT-OBX-006",
        },
      ],
      mutate: (s) => {
        setField(s, "OBX", 5, "5.5");
        setField(s, "OBX", 6, "mmol/L");
      },
    },
    {
      alertKind: "validation_failure",
      severities: ["error"],
      messageType: "ORM^O01^ORM_O01",
      summary: "Universal service identifier (OBR.4) missing on ORM^O01",
      findings: [
        {
          location: "OBR.4",
          severity: "error",
          message: "Universal Service Identifier is required.",
          ruleId: "HL7-OBR-004",
        },
      ],
      mutate: (s) => setField(s, "OBR", 4, ""),
    },
  ],
  scheduling: [
    {
      alertKind: "validation_failure",
      severities: ["error"],
      messageType: "SIU^S12^SIU_S12",
      summary: "Appointment start time (SCH.11) missing on SIU^S12",
      findings: [
        {
          location: "SCH.11",
          severity: "error",
          message: "Appointment Timing Quantity has no start time; the slot cannot be booked.",
          ruleId: "HL7-SCH-011",
        },
      ],
      mutate: (s) => setField(s, "SCH", 11, ""),
    },
    {
      alertKind: "format_drift",
      severities: ["warning", "info"],
      messageType: "SIU^S14^SIU_S12",
      summary: "AIL.3 location format drift detected on SIU^S14",
      findings: [
        {
          location: "AIL.3",
          severity: "warning",
          message: "Location arrives as free text where point of care^room was learned.",
          ruleId: "DRIFT-AIL-003",
        },
      ],
      mutate: (s) => setField(s, "AIL", 3, "Cardiology clinic room 2"),
    },
    {
      alertKind: "latency",
      severities: ["warning"],
      messageType: "SIU^S12^SIU_S12",
      summary: "Scheduling messages delayed more than 5 minutes behind the source",
      findings: [],
      withoutMessage: true,
    },
  ],
  fhir: [
    {
      alertKind: "validation_failure",
      severities: ["error"],
      messageType: "FHIR Bundle",
      summary: "Patient.birthDate is not a valid FHIR date",
      findings: [
        {
          location: "Patient.birthDate",
          severity: "error",
          message: "Value 04/12/1980 does not match the FHIR date format YYYY-MM-DD.",
          ruleId: "FHIR-DATE-001",
        },
      ],
    },
    {
      alertKind: "validation_failure",
      severities: ["warning", "info"],
      messageType: "FHIR Bundle",
      summary: "Bundle entry missing fullUrl",
      findings: [
        {
          location: "Bundle.entry.fullUrl",
          severity: "warning",
          message: "Transaction bundle entries should carry fullUrl.",
          ruleId: "FHIR-BUNDLE-003",
        },
      ],
    },
  ],
  ncpdp: [
    {
      alertKind: "validation_failure",
      severities: ["error", "warning"],
      messageType: "NCPDP B1",
      summary: "NCPDP B1 claim missing prescriber ID (411-DB)",
      findings: [
        {
          location: "411-DB",
          severity: "error",
          message: "Prescriber ID is required on a billing request.",
          ruleId: "NCPDP-411DB",
        },
      ],
    },
    {
      alertKind: "latency",
      severities: ["warning", "info"],
      messageType: "NCPDP B1",
      summary: "Claim response latency above 3 seconds",
      findings: [],
      withoutMessage: true,
    },
  ],
};

/** @type {AlertTemplate} */
export const SILENCE_TEMPLATE = {
  alertKind: "silence",
  severities: ["critical"],
  messageType: "",
  summary: "No messages received within the silence threshold",
  findings: [],
  withoutMessage: true,
};

/**
 * @param {Date} at
 * @returns {string} an HL7 DTM to the second
 */
export function hl7Timestamp(at) {
  return at.toISOString().replace(/[-:T]/g, "").slice(0, 14);
}

/**
 * Builds a sample HL7 v2 message of the given type as segments of fields.
 * @param {string} messageType e.g. "RDE^O11^RDE_O11"
 * @param {Patient} patient
 * @param {string} sendingApplication
 * @param {string} controlId
 * @param {Date} at
 * @returns {string[][]}
 */
export function buildHl7Segments(messageType, patient, sendingApplication, controlId, at) {
  const ts = hl7Timestamp(at);
  const [code, trigger] = messageType.split("^");
  const receiving = { ADT: "EMPI", RDE: "PHARMACY", ORU: "LAB", ORM: "LAB", SIU: "SCHEDULING" }[code] ?? "NORV";
  const segments = [
    ["MSH", "^~\\&", sendingApplication, "UH", receiving, "UH", ts, "", messageType, controlId, "P", "2.5.1"],
    [
      "PID",
      "1",
      "",
      `${patient.mrn}^^^UH^MR`,
      "",
      `${patient.family}^${patient.given}`,
      "",
      patient.dob,
      patient.sex,
      "",
      "",
      `${patient.street}^^SPRINGFIELD^IL^62701`,
    ],
  ];
  if (code === "ADT") {
    segments.splice(1, 0, ["EVN", trigger, ts]);
    segments.push(["PV1", "1", "I", "4W^401^A", "", "", "", "1234^CARTER^MORGAN^^^DR"]);
  } else if (code === "RDE") {
    segments.push(["PV1", "1", "I", "4W^401^A"]);
    segments.push(["ORC", "NW", `ORD${controlId.slice(-6)}`, "", "", "", "", "", "", ts]);
    segments.push(["RXE", "1^BID", "00071015523^Lisinopril 10 MG^NDC", "10", "", "mg"]);
  } else if (code === "SIU") {
    const start = hl7Timestamp(new Date(at.getTime() + 2 * 86_400_000));
    segments.splice(1, 0, [
      "SCH",
      `APT${controlId.slice(-6)}`,
      "",
      "",
      "",
      "",
      "ROUTINE^Routine follow-up",
      "FOLLOWUP",
      "",
      "30",
      "MIN",
      `^^30^${start}`,
    ]);
    segments.push(["PV1", "1", "O", "CARD^CLINIC^2"]);
    segments.push(["RGS", "1", "A"]);
    segments.push(["AIS", "1", "A", "93000^ECG 12-lead^CPT", start, "", "", "30", "MIN"]);
    segments.push(["AIL", "1", "A", "CARD^CLINIC^2", "", "", start]);
    segments.push(["AIP", "1", "A", "5678^PATEL^ANIKA^^^DR", "CARD"]);
  } else if (code === "ORM") {
    segments.push(["ORC", "NW", `ORD${controlId.slice(-6)}`]);
    segments.push(["OBR", "1", `ORD${controlId.slice(-6)}`, "", "2345-7^Glucose^LN"]);
  } else {
    segments.push(["PV1", "1", "O", "LAB^DRAW^1"]);
    segments.push(["ORC", "RE", `ORD${controlId.slice(-6)}`, `FIL${controlId.slice(-6)}`]);
    segments.push(["OBR", "1", `ORD${controlId.slice(-6)}`, "", "2345-7^Glucose^LN", "", "", ts]);
    segments.push(["OBX", "1", "NM", "2345-7^Glucose^LN", "", "99", "mg/dL", "70-110", "N", "", "", "F"]);
  }
  return segments;
}

/**
 * @param {string[][]} segments
 * @returns {string} segments joined by carriage returns, as HL7 v2 requires
 */
export function joinHl7(segments) {
  return segments.map((fields) => fields.join("|")).join("\r");
}

/**
 * A small FHIR bundle carrying the given patient, as the FHIR interface's sample payload.
 * @param {Patient} patient
 * @param {boolean} broken
 */
export function buildFhirBundle(patient, broken) {
  const birthDate = broken
    ? `${patient.dob.slice(4, 6)}/${patient.dob.slice(6, 8)}/${patient.dob.slice(0, 4)}`
    : `${patient.dob.slice(0, 4)}-${patient.dob.slice(4, 6)}-${patient.dob.slice(6, 8)}`;
  return JSON.stringify({
    resourceType: "Bundle",
    type: "transaction",
    entry: [
      {
        resource: {
          resourceType: "Patient",
          identifier: [{ system: "urn:oid:2.16.840.1.113883.3.999", value: patient.mrn }],
          name: [{ family: patient.family, given: [patient.given] }],
          birthDate,
        },
        request: { method: "PUT", url: `Patient?identifier=${patient.mrn}` },
      },
    ],
  });
}

/**
 * A fixed-width NCPDP-like billing request, shortened for display.
 * @param {Patient} patient
 * @param {string} controlId
 */
export function buildNcpdpClaim(patient, controlId) {
  return [
    `AM01 C4${patient.dob} C5${patient.sex === "F" ? 2 : 1} CA${patient.given} CB${patient.family}`,
    `AM07 EM1 D2${controlId} E103 D700071015523 E730000 D530`,
    "AM03 EZ01 DB",
  ].join("\n");
}
