import { describe, expect, it } from 'vitest';
import type { AlertCaseDetail, AlertOccurrence, OccurrenceEvidence } from './alert-case-records';
import { peekPayload, syntheticContext, workspacePaneSelection, workspacePayload } from './assistant-context';
import { caseDetail, occurrence } from './fixtures/alert-cases';

const evidence: OccurrenceEvidence = {
  occurrenceId: 'o1',
  content: 'MSH|^~\\&|SECRET',
  format: 'hl7-v2',
  highlights: [],
  isMasked: false,
  dataClassification: 'Synthetic',
};
const field = { path: 'PID.5', label: 'Patient name', description: 'd', value: 'DOE' };

describe('the ask payload', () => {
  it('digests evidence without its content', () => {
    const payload = workspacePayload({
      detail: caseDetail(),
      occurrence: occurrence(),
      evidence,
      selectedField: field,
    });
    expect(payload.evidenceDigest).toBe(`hl7-v2:${evidence.content.length}:OBX[2].5`);
    expect(JSON.stringify(payload)).not.toContain('SECRET');
    expect(payload.evidenceSelection).toEqual(field);
  });

  it.each([
    ['Synthetic', true, true],
    ['Deidentified', true, true],
    ['Identified', false, false],
  ])('a %s patient-identity occurrence shares values: %s', (classification, values, selection) => {
    const detail = caseDetail({ alertClass: 'PatientIdentity' });
    const current: AlertOccurrence = occurrence({ dataClassification: classification });
    const payload = workspacePayload({ detail, occurrence: current, evidence: null, selectedField: field });
    expect(payload.observed !== undefined).toBe(values);
    expect(payload.expected !== undefined).toBe(values);
    expect(payload.subject !== undefined).toBe(values);
    expect(payload.evidenceSelection !== undefined).toBe(selection);
    const pane = JSON.stringify(workspacePaneSelection(detail, current, null));
    expect(pane.includes('"7.9"')).toBe(values);
    const peek = JSON.stringify(peekPayload(detail.alert, { ...detail, latestOccurrence: current }));
    expect(peek.includes('7.9')).toBe(values);
  });

  it('keeps other classes shareable whatever the classification', () => {
    const payload = workspacePayload({
      detail: caseDetail(),
      occurrence: occurrence({ dataClassification: 'Identified' }),
      evidence: null,
      selectedField: field,
    });
    expect(payload.observed).toBe('7.9');
    expect(payload.evidenceSelection).toBeUndefined();
  });
});

describe('the synthetic context', () => {
  it('lists its members in order, only for synthetic traffic', () => {
    const detail: AlertCaseDetail = caseDetail();
    const text = syntheticContext(detail, occurrence());
    expect(Object.keys(JSON.parse(text ?? '{}'))).toEqual([
      'schema',
      'alertId',
      'occurrenceId',
      'dataClassification',
      'alertClass',
      'effectiveSeverity',
      'facilityName',
      'interfaceId',
      'interfaceName',
      'ruleId',
      'locator',
      'subject',
      'observed',
      'expected',
      'deliveryState',
      'acknowledgementState',
    ]);
    expect(syntheticContext(detail, occurrence({ dataClassification: 'Deidentified' }))).toBeNull();
  });

  it('goes into the pane selection with its digest', () => {
    const pane = workspacePaneSelection(caseDetail(), occurrence(), { content: '{}', digest: 'ab' });
    expect(pane.syntheticArtifact).toEqual({
      kind: 'norv-alert-synthetic-context',
      digestSha256: 'ab',
      content: '{}',
    });
    expect(pane.selectedAlert).toMatchObject({
      observedChange: { established: '5.1', observed: '7.9' },
      firstFinding: { message: 'OBX[2].5: 7.9; expected 5.1' },
    });
  });
});
