import { describe, expect, it } from 'vitest';
import { cutText, projectAgentTranscript, type AgentToolCall } from './agent-transcript';

const ID_A = 'sha256:' + 'a'.repeat(64);
const ID_B = 'sha256:' + 'b'.repeat(64);
const ID_C = 'sha256:' + 'c'.repeat(64);

function artifact(artifactId: string, overrides: Record<string, unknown> = {}) {
  return {
    artifactFormatVersion: 1,
    artifactId,
    artifactType: 'alert-list',
    codecId: 'validation',
    codecVersion: 1,
    mediaType: 'application/json',
    dataClass: 'D1',
    byteLength: 120,
    createdAtUtc: '2026-03-02T08:00:00Z',
    expiresAtUtc: '2026-03-03T08:00:00Z',
    provenance: { capabilityId: 'shared.brisa-run', operationRef: 'norv.list_alerts', inputArtifactIds: [] },
    ...overrides,
  };
}

function structured(
  status: string,
  evidenceIds: string[],
  artifacts = evidenceIds.map((id) => artifact(id)),
) {
  return JSON.stringify({
    status: 'succeeded',
    safeSummary: `${evidenceIds.length} alerts`,
    artifacts,
    evidence: evidenceIds.map((artifactId) => ({ artifactId, relationship: 'derived-from' })),
    citations: [],
    verification: { status, summary: `verification ${status}`, evidenceArtifactIds: evidenceIds },
  });
}

const call = (overrides: Partial<AgentToolCall>): AgentToolCall => ({
  tool: 'norv.list_alerts',
  arguments: '{}',
  result: '',
  ...overrides,
});

const project = (overrides: Partial<AgentToolCall>) =>
  projectAgentTranscript([{ toolCalls: [call(overrides)] }]).steps[0];

describe('projecting agent steps', () => {
  it.each([
    ['{}', '(no arguments)'],
    ['', '(no arguments)'],
    [JSON.stringify({ interfaceId: 'x'.repeat(50) }), 'interfaceId: ' + 'x'.repeat(39) + '…'],
    [
      JSON.stringify({ filter: { severity: 'high' }, ids: [1, 2], on: true }),
      'filter: {"severity":"high"}, ids: [1,2], on: true',
    ],
    ['not json ' + 'y'.repeat(90), 'not json ' + 'y'.repeat(70) + '…'],
    ['[1,2]', '[1,2]'],
  ])('summarises arguments %j as %j', (args, summary) => {
    expect(project({ arguments: args })?.argsSummary).toBe(summary);
  });

  it.each([
    ['\n  \n  first line  \nsecond', 'first line'],
    ['', '(no output)'],
    ['   ', '(no output)'],
    ['z'.repeat(81), 'z'.repeat(79) + '…'],
    [structured('passed', [ID_A]), '1 alerts'],
  ])('summarises result %j as %j', (result, summary) => {
    expect(project({ result })?.resultSummary).toBe(summary);
  });

  it('cuts by characters and never splits an emoji', () => {
    expect(cutText('🙂🙂🙂', 3)).toBe('🙂🙂🙂');
    expect(cutText('🙂🙂🙂🙂', 3)).toBe('🙂🙂…');
    expect(cutText('👩‍⚕️👩‍⚕️👩‍⚕️', 2)).toBe('👩‍⚕️…');
  });

  it('maps the call statuses and keeps the whole call as detail', () => {
    expect(
      project({
        arguments: '{"a":1}',
        result: 'done',
        executionStatus: 'Refused',
        verificationStatus: 'Missing',
      }),
    ).toEqual({
      id: 's0-c0',
      tool: 'norv.list_alerts',
      argsSummary: 'a: 1',
      resultSummary: 'done',
      detail: 'arguments:\n{"a":1}\n\nresult:\ndone',
      executionStatus: 'refused',
      verification: { status: 'missing' },
    });
    expect(project({ executionStatus: 'Pending', verification: 'checked by hand' })).toMatchObject({
      verification: { status: 'not-required', summary: 'checked by hand' },
    });
    expect(project({ executionStatus: 'Pending' })).not.toHaveProperty('executionStatus');
    expect(project({})).not.toHaveProperty('verification');
  });

  it.each([
    ['an artifact of format version 2', [artifact(ID_A, { artifactFormatVersion: 2 })]],
    ['codec "diff" version 2', [artifact(ID_A, { codecId: 'diff', codecVersion: 2 })]],
    ['an unknown codec', [artifact(ID_A, { codecId: 'hologram' })]],
    ['an extra member', [artifact(ID_A, { colour: 'red' })]],
  ])('shows a result with %s from its raw text', (_name, artifacts) => {
    const result = structured('passed', [ID_A], artifacts as ReturnType<typeof artifact>[]);
    const transcript = projectAgentTranscript([{ toolCalls: [call({ result })] }]);
    expect(transcript.steps[0]?.resultSummary).toBe(result.slice(0, 79) + '…');
    expect(transcript).toMatchObject({ artifacts: [], evidence: [] });
    expect(transcript.verification).toBeUndefined();
  });

  it('gathers artifacts and evidence and ranks the run verification', () => {
    const transcript = projectAgentTranscript([
      { toolCalls: [call({ result: structured('passed', [ID_A]) })] },
      {
        toolCalls: [
          call({ tool: 'norv.cluster_alerts', result: structured('pending', [ID_B, ID_C]) }),
          call({}),
        ],
      },
    ]);
    expect(transcript.steps.map((s) => s.id)).toEqual(['s0-c0', 's1-c0', 's1-c1']);
    expect(transcript.steps[1]?.verification).toEqual({
      status: 'pending',
      summary: 'verification pending',
      evidenceCount: 2,
    });
    expect(transcript.artifacts).toEqual(
      [ID_A, ID_B, ID_C].map((artifactId) => ({
        artifactId,
        artifactType: 'alert-list',
        mediaType: 'application/json',
        dataClass: 'D1',
        byteLength: 120,
        capabilityId: 'shared.brisa-run',
      })),
    );
    expect(transcript.evidence).toHaveLength(3);
    expect(transcript.verification).toEqual({
      status: 'pending',
      summary: 'verification pending',
      evidenceCount: 3,
    });
  });
});
