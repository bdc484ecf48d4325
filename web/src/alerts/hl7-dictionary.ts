// Names and descriptions of the HL7 v2 fields the evidence viewer explains.

const ENTRIES: readonly [string, string, string][] = [
  [
    'MSH.2',
    'Encoding characters',
    'Delimiters used to encode components, repetitions, escapes, and subcomponents.',
  ],
  ['MSH.3', 'Sending application', 'Application that created and sent the message.'],
  ['MSH.4', 'Sending facility', 'Organization or site responsible for the sending application.'],
  ['MSH.5', 'Receiving application', 'Application intended to receive the message.'],
  ['MSH.6', 'Receiving facility', 'Organization or site intended to receive the message.'],
  ['MSH.7', 'Date/time of message', 'Timestamp at which the sending system created the message.'],
  ['MSH.8', 'Security', 'Optional security information exchanged between systems.'],
  ['MSH.9', 'Message type', 'Message code, trigger event, and message structure.'],
  [
    'MSH.10',
    'Message control ID',
    'Sender-assigned identifier used to correlate the message and acknowledgment.',
  ],
  ['MSH.11', 'Processing ID', 'Indicates production, training, or debugging processing.'],
  ['MSH.12', 'Version ID', 'HL7 version used to interpret the message.'],
  ['MSA.1', 'Acknowledgment code', 'Acceptance or error disposition returned by the receiving system.'],
  ['MSA.2', 'Message control ID', 'Control ID of the message being acknowledged.'],
  ['MSA.3', 'Text message', 'Optional human-readable acknowledgment detail.'],
  ['PID.1', 'Set ID', 'Sequence number for this PID segment.'],
  [
    'PID.3',
    'Patient identifier list',
    'Patient identifiers with their assigning authority and identifier type.',
  ],
  ['PID.5', 'Patient name', 'Patient name represented as an extended person name.'],
  ['PID.7', 'Date/time of birth', 'Patient birth date and optional time.'],
  ['PID.8', 'Administrative sex', 'Administrative sex value supplied by the sending system.'],
  [
    'PID.18',
    'Patient account number',
    'Identifier assigned to the patient account or encounter billing record.',
  ],
  ['OBR.1', 'Set ID', 'Sequence number for this observation request.'],
  ['OBR.2', 'Placer order number', 'Order identifier assigned by the system placing the request.'],
  ['OBR.3', 'Filler order number', 'Order identifier assigned by the system fulfilling the request.'],
  ['OBR.4', 'Universal service identifier', 'Identifies the requested test, panel, or service.'],
  ['OBR.7', 'Observation date/time', 'Clinically relevant time at which the observation was made.'],
  ['OBR.14', 'Specimen received date/time', 'Time the specimen was received by the diagnostic service.'],
  ['OBR.25', 'Result status', 'Status of results associated with this observation request.'],
  ['OBX.1', 'Set ID', 'Sequence number for this observation result.'],
  ['OBX.2', 'Value type', 'HL7 data type used to interpret the observation value.'],
  ['OBX.3', 'Observation identifier', 'Code and display text identifying what was measured or observed.'],
  ['OBX.5', 'Observation value', 'The result value reported for the identified observation.'],
  ['OBX.6', 'Units', 'Units associated with the observation value.'],
  ['OBX.7', 'Reference range', 'Reference interval supplied by the producing system.'],
  ['OBX.8', 'Abnormal flags', 'Codes indicating whether the result is outside its reference range.'],
  ['OBX.11', 'Observation result status', 'Lifecycle status of this result, such as preliminary or final.'],
  ['OBX.14', 'Date/time of observation', 'Time associated with the observed result.'],
];

export const HL7_FIELD_DICTIONARY: ReadonlyMap<string, { name: string; description: string }> = new Map(
  ENTRIES.map(([path, name, description]) => [path, { name, description }]),
);

export function hl7FieldDefinition(segment: string, field: number): { name: string; description: string } {
  return (
    HL7_FIELD_DICTIONARY.get(`${segment.toUpperCase()}.${field}`) ?? {
      name: `Field ${field}`,
      description: 'No field definition is loaded for this message profile.',
    }
  );
}
