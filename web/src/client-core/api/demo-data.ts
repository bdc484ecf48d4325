import type { AlertItem, AuditEntry, Playbook, ReviewItem } from '../records';

const DEMO_OPERATOR = 'demo.operator@example.org';

const INTERFACE_NAMES = {
  'epic-pharmacy': 'Epic ADT → Pharmacy',
  'cerner-lab': 'Cerner → Lab',
  'epic-adt': 'Epic ADT → EMPI',
} as const;

// A pharmacy order whose give code (RXE-2) is empty. The patient, provider and
// address are invented.
const DEMO_ORDER_MESSAGE = [
  'MSH|^~\\&|EPICADT|UH|PHARMACY|UH|20260630101500||RDE^O11|MSG20260630A|P|2.5.1',
  'PID|1||MRN0048213^^^UH^MR||TESTPATIENT^AVERY^J||19580214|F|||100 EXAMPLE WAY^^SPRINGFIELD^ST^00000^USA||555-0100',
  'PV1|1|I|4W^412^A^UH||||1234567^SAMPLE^JORDAN^^^^MD',
  'ORC|NW|ORD20260630A^EPIC|||||^BID^^20260630101500||20260630101500|||1234567^SAMPLE^JORDAN^^^^MD',
  'RXE|1^BID^^20260630101500||10||mg|TAB||||||1234567^SAMPLE^JORDAN^^^^MD',
].join('\r');

export function demoAlerts(): AlertItem[] {
  return [
    {
      id: 'demo-alert-1',
      severity: 'critical',
      timestamp: '2026-06-30T10:15:02Z',
      interfaceId: 'epic-pharmacy',
      interfaceName: INTERFACE_NAMES['epic-pharmacy'],
      summary: 'Medication order missing drug code (RXE.2) on RDE^O11',
      errorCount: 1,
      acknowledged: false,
      details: {
        originalMessage: DEMO_ORDER_MESSAGE,
        validationErrors: [
          {
            location: 'RXE.2',
            severity: 'error',
            message: 'Give Code (drug identifier) is empty — pharmacy cannot dispense.',
            ruleId: 'HL7-RXE-002',
          },
        ],
      },
    },
    {
      id: 'demo-alert-2',
      severity: 'warning',
      timestamp: '2026-06-30T10:12:44Z',
      interfaceId: 'cerner-lab',
      interfaceName: INTERFACE_NAMES['cerner-lab'],
      summary: 'Result value outside reference range on ORU^R01',
      errorCount: 0,
      acknowledged: false,
    },
    {
      id: 'demo-alert-3',
      severity: 'info',
      timestamp: '2026-06-30T10:05:18Z',
      interfaceId: 'epic-adt',
      interfaceName: INTERFACE_NAMES['epic-adt'],
      summary: 'PID.5 name format drift detected',
      errorCount: 0,
      acknowledged: true,
    },
  ];
}

export function demoReviewQueue(): ReviewItem[] {
  return [
    {
      ruleId: 'rule-201',
      severity: 'high',
      interfaceId: 'epic-pharmacy',
      deviationDescription: 'RXE.2 give code missing on RDE^O11 — propose catalog default',
      beforePreview: 'RXE|1^BID|| 10|mg',
      afterPreview: 'RXE|1^BID|00071015523^Lisinopril 10 MG^NDC|10|mg',
      proposedAt: '2026-06-30T10:15:05Z',
    },
    {
      ruleId: 'rule-202',
      severity: 'medium',
      interfaceId: 'cerner-lab',
      deviationDescription: 'OBX-6 unit drift mmol/L vs mg/dL on glucose result',
      beforePreview: 'OBX|1|NM|2345-7^Glucose||5.5|mmol/L',
      afterPreview: 'OBX|1|NM|2345-7^Glucose||99|mg/dL',
      proposedAt: '2026-06-30T10:11:30Z',
    },
  ];
}

export function demoAuditLog(): AuditEntry[] {
  return [
    {
      id: 'demo-audit-1',
      timestamp: '2026-06-30T09:58:00Z',
      action: 'Approved',
      ruleId: 'rule-101',
      interfaceId: 'epic-pharmacy',
      interfaceName: INTERFACE_NAMES['epic-pharmacy'],
      deviationFingerprint: 'fp-rxe2-missing',
      approvedBy: DEMO_OPERATOR,
      messagesAffected: 1422,
      details: 'Default RXE-2 from the order catalog when the give code is absent',
    },
    {
      id: 'demo-audit-2',
      timestamp: '2026-06-30T08:40:00Z',
      action: 'Approved',
      ruleId: 'rule-102',
      interfaceId: 'cerner-lab',
      interfaceName: INTERFACE_NAMES['cerner-lab'],
      deviationFingerprint: 'fp-obx6-units',
      approvedBy: DEMO_OPERATOR,
      messagesAffected: 318,
      details: 'Normalize OBX-6 units mmol/L -> mg/dL on glucose results',
    },
    {
      id: 'demo-audit-3',
      timestamp: '2026-06-29T16:20:00Z',
      action: 'Rejected',
      ruleId: 'rule-103',
      interfaceId: 'epic-adt',
      interfaceName: INTERFACE_NAMES['epic-adt'],
      deviationFingerprint: 'fp-pid5-format',
      approvedBy: DEMO_OPERATOR,
      messagesAffected: 0,
      details: 'Proposed PID-5 reformat rejected — vendor confirmed the format is intended',
    },
  ];
}

export function demoPlaybooks(): Playbook[] {
  return [
    {
      id: 'demo-pb-1',
      interfaceId: 'epic-pharmacy',
      interfaceName: INTERFACE_NAMES['epic-pharmacy'],
      selfHealEnabled: true,
      approvalMode: 'one_click',
      defaultTtlMinutes: 120,
      escalationChain: [DEMO_OPERATOR],
      maxConcurrentRules: 3,
    },
    {
      id: 'demo-pb-2',
      interfaceId: 'cerner-lab',
      interfaceName: INTERFACE_NAMES['cerner-lab'],
      selfHealEnabled: true,
      approvalMode: 'manual',
      defaultTtlMinutes: 60,
      escalationChain: [DEMO_OPERATOR],
      maxConcurrentRules: 2,
    },
    {
      id: 'demo-pb-3',
      interfaceId: 'epic-adt',
      interfaceName: INTERFACE_NAMES['epic-adt'],
      selfHealEnabled: false,
      approvalMode: 'manual',
      defaultTtlMinutes: 60,
      escalationChain: [],
      maxConcurrentRules: 1,
    },
  ];
}
