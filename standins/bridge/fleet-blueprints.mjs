// @ts-check

/**
 * The shape of one simulated interface: who sends, over what, to whom, and how
 * busy and error-prone it normally is.
 *
 * @typedef {object} InterfaceBlueprint
 * @property {string} id
 * @property {string} name
 * @property {"adt" | "pharmacy" | "lab" | "fhir" | "ncpdp"} family Selects the alert templates.
 * @property {string} standard
 * @property {string[]} messageFamilies
 * @property {string[]} messageTypes
 * @property {string} sendingApplication
 * @property {string} profileName
 * @property {string} sourceKind
 * @property {string} sourceSystem
 * @property {string} sourceType
 * @property {string} sourceSubtype
 * @property {string} channelName
 * @property {string} channelType
 * @property {string} transport
 * @property {string} destination
 * @property {string} destinationType
 * @property {string} directoryPath
 * @property {string} group
 * @property {string} partnerId
 * @property {number} ratePerMinute Peak-hour message rate.
 * @property {number} baseErrorRate Share of messages that fail validation on a normal day.
 * @property {number} latencyMs Typical processing time of one message.
 * @property {number} [stoppedHoursAgo] When set, the interface stopped that long ago.
 */

/** @type {readonly InterfaceBlueprint[]} */
export const INTERFACE_BLUEPRINTS = [
  {
    id: "epic-adt",
    name: "Epic ADT → EMPI",
    family: "adt",
    standard: "HL7 v2",
    messageFamilies: ["ADT"],
    messageTypes: ["ADT^A01^ADT_A01", "ADT^A04^ADT_A01", "ADT^A08^ADT_A01", "ADT^A03^ADT_A03"],
    sendingApplication: "EPICADT",
    profileName: "epic",
    sourceKind: "mllp_listener",
    sourceSystem: "Epic",
    sourceType: "EHR",
    sourceSubtype: "ADT",
    channelName: "ADT outbound",
    channelType: "MLLP channel",
    transport: "MLLP listener",
    destination: "Enterprise MPI",
    destinationType: "MPI database",
    directoryPath: "/var/lib/corvane/inbound/epic-adt",
    group: "main-campus",
    partnerId: "partner-epic",
    ratePerMinute: 42,
    baseErrorRate: 0.004,
    latencyMs: 28,
  },
  {
    id: "epic-pharmacy",
    name: "Epic ADT → Pharmacy",
    family: "pharmacy",
    standard: "HL7 v2",
    messageFamilies: ["RDE", "RDS"],
    messageTypes: ["RDE^O11^RDE_O11", "RDS^O13^RDS_O13"],
    sendingApplication: "EPICRX",
    profileName: "epic",
    sourceKind: "mllp_listener",
    sourceSystem: "Epic",
    sourceType: "EHR",
    sourceSubtype: "Orders",
    channelName: "Pharmacy orders",
    channelType: "MLLP channel",
    transport: "MLLP listener",
    destination: "Inpatient pharmacy",
    destinationType: "Pharmacy engine",
    directoryPath: "/var/lib/corvane/inbound/epic-pharmacy",
    group: "main-campus",
    partnerId: "partner-epic",
    ratePerMinute: 18,
    baseErrorRate: 0.011,
    latencyMs: 41,
  },
  {
    id: "cerner-lab",
    name: "Cerner → Lab",
    family: "lab",
    standard: "HL7 v2",
    messageFamilies: ["ORU", "ORM"],
    messageTypes: ["ORU^R01^ORU_R01", "ORM^O01^ORM_O01"],
    sendingApplication: "CERNERLAB",
    profileName: "cerner",
    sourceKind: "file_watcher",
    sourceSystem: "Cerner Millennium",
    sourceType: "EHR",
    sourceSubtype: "Laboratory",
    channelName: "Lab results drop",
    channelType: "File channel",
    transport: "File watch",
    destination: "Lab information system",
    destinationType: "Lab system",
    directoryPath: "/var/lib/corvane/inbound/cerner-lab",
    group: "north-clinic",
    partnerId: "partner-cerner",
    ratePerMinute: 30,
    baseErrorRate: 0.007,
    latencyMs: 55,
  },
  {
    id: "fhir-patient-sync",
    name: "FHIR Patient Sync",
    family: "fhir",
    standard: "FHIR",
    messageFamilies: ["Patient", "Encounter"],
    messageTypes: ["FHIR Bundle", "FHIR Patient"],
    sendingApplication: "FHIRGATEWAY",
    profileName: "us-core",
    sourceKind: "fhir_subscription",
    sourceSystem: "Regional HIE",
    sourceType: "HIE",
    sourceSubtype: "FHIR R4",
    channelName: "Patient subscription",
    channelType: "REST channel",
    transport: "HTTPS REST",
    destination: "Clinical data repository",
    destinationType: "Database",
    directoryPath: "/var/lib/corvane/inbound/fhir-patient-sync",
    group: "north-clinic",
    partnerId: "partner-hie",
    ratePerMinute: 12,
    baseErrorRate: 0.015,
    latencyMs: 120,
  },
  {
    id: "ncpdp-retail-claims",
    name: "Retail Pharmacy Claims",
    family: "ncpdp",
    standard: "NCPDP",
    messageFamilies: ["B1", "B2"],
    messageTypes: ["NCPDP B1", "NCPDP B2"],
    sendingApplication: "RXSWITCH",
    profileName: "ncpdp-d0",
    sourceKind: "sftp_poller",
    sourceSystem: "Retail pharmacy switch",
    sourceType: "Claims switch",
    sourceSubtype: "Telecommunication D.0",
    channelName: "Claims batch",
    channelType: "SFTP channel",
    transport: "SFTP drop",
    destination: "Pharmacy benefit manager",
    destinationType: "Claims engine",
    directoryPath: "/var/lib/corvane/inbound/ncpdp-retail-claims",
    group: "retail",
    partnerId: "partner-rxswitch",
    ratePerMinute: 9,
    baseErrorRate: 0.02,
    latencyMs: 85,
  },
  {
    id: "radiology-orders",
    name: "Radiology Orders",
    family: "lab",
    standard: "HL7 v2",
    messageFamilies: ["ORM"],
    messageTypes: ["ORM^O01^ORM_O01"],
    sendingApplication: "RADORDERS",
    profileName: "meditech",
    sourceKind: "file_watcher",
    sourceSystem: "Meditech",
    sourceType: "EHR",
    sourceSubtype: "Radiology",
    channelName: "Radiology orders drop",
    channelType: "File channel",
    transport: "File watch",
    destination: "Radiology information system",
    destinationType: "Imaging engine",
    directoryPath: "/var/lib/corvane/inbound/radiology-orders",
    group: "main-campus",
    partnerId: "partner-meditech",
    ratePerMinute: 6,
    baseErrorRate: 0.009,
    latencyMs: 47,
    stoppedHoursAgo: 50,
  },
];

/** Trading partners the interfaces above belong to. */
export const PARTNERS = [
  { id: "partner-epic", name: "Epic Systems", autoDetected: false },
  { id: "partner-cerner", name: "Oracle Health (Cerner)", autoDetected: false },
  { id: "partner-hie", name: "Regional HIE", autoDetected: true },
  { id: "partner-rxswitch", name: "Retail Rx Switch", autoDetected: true },
  { id: "partner-meditech", name: "Meditech", autoDetected: false },
];
