import { describe, expect, it } from 'vitest';
import { alertItem } from '@/test-support';
import { canTriage, claimCatch, confidencePercent, triageRequest } from './triage';

const details = (originalMessage: string) => ({
  originalMessage,
  validationErrors: [
    { location: 'PID.3', severity: 'critical' as const, message: 'm1', ruleId: 'R1' },
    { location: 'OBX.5', severity: 'error' as const, message: 'm2', ruleId: 'R2' },
    { location: 'OBX.6', severity: 'warning' as const, message: 'm3', ruleId: 'R3' },
    { location: 'MSH.7', severity: 'info' as const, message: 'm4', ruleId: 'R4' },
  ],
});

describe('triage', () => {
  it('writes the severity words and sends the message unchanged', () => {
    const alert = alertItem('a', '2026-03-01T00:00:00Z', {
      interfaceId: 'lab',
      details: details(' MSH|x\r'),
    });
    expect(triageRequest(alert)).toEqual({
      messageContent: ' MSH|x\r',
      validationErrors: [
        { location: 'PID.3', severity: 'Error', message: 'm1', ruleId: 'R1' },
        { location: 'OBX.5', severity: 'Error', message: 'm2', ruleId: 'R2' },
        { location: 'OBX.6', severity: 'Warning', message: 'm3', ruleId: 'R3' },
        { location: 'MSH.7', severity: 'Info', message: 'm4', ruleId: 'R4' },
      ],
      interfaceId: 'lab',
    });
  });

  it.each([
    ['a message of blanks', { details: details('  \n ') }, false],
    ['no validation errors', { details: { originalMessage: 'MSH|', validationErrors: [] } }, false],
    ['no details', {}, false],
    ['both', { details: details('MSH|') }, true],
  ])('with %s can triage: %s', (_name, overrides, expected) => {
    expect(canTriage(alertItem('a', '2026-03-01T00:00:00Z', overrides))).toBe(expected);
  });

  it.each([
    [0.254, '25%'],
    [0.255, '26%'],
    [1, '100%'],
    [0, '0%'],
  ])('confidence %s reads %s', (confidence, text) => {
    expect(confidencePercent(confidence)).toBe(text);
  });

  it('claims one catch per alert', () => {
    expect(claimCatch('x1')).toBe(true);
    expect(claimCatch('x1')).toBe(false);
    expect(claimCatch('x2')).toBe(true);
  });
});
