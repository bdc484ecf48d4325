import { afterEach, describe, expect, it, vi } from 'vitest';
import { captureBridgeDiagnostics, collectBridgeDiagnostics } from './bridge-diagnostics';
import { installFakeShell, removeFakeShell } from './fixtures/shell';

afterEach(removeFakeShell);

describe('collectBridgeDiagnostics', () => {
  it('derives the expected base from the port, and writes members in order', () => {
    const report = collectBridgeDiagnostics({ app: 'norv', connectivity: 'offline', port: 5100, now: 'T' });
    expect(report.expectedBase).toBe('http://localhost:5100');
    expect(report.code).toBe('UNKNOWN');
    expect(Object.keys(JSON.parse(JSON.stringify(report)))).toEqual([
      'timestamp',
      'app',
      'connectivity',
      'code',
      'expectedBase',
      'inShell',
      'userAgent',
      'suggestedFix',
    ]);
    expect(collectBridgeDiagnostics({}).expectedBase).toBe('unknown');
  });

  it.each([
    ['BRIDGE_UNHEALTHY', false, 'The Bridge is responding but not healthy — check its logs, then Retry.'],
    [
      'MALFORMED_RESPONSE',
      true,
      'The Bridge returned an unexpected response — check its version, then Retry.',
    ],
    ['UNKNOWN', true, 'Restart the app, or open Bridge settings, then Retry.'],
    ['NETWORK_ERROR', true, 'Restart the app, or open Bridge settings, then Retry.'],
  ])('suggests a fix for %s (in shell: %s)', (code, inShell, fix) => {
    if (inShell) installFakeShell(async () => null);
    expect(collectBridgeDiagnostics({ code }).suggestedFix).toBe(fix);
  });

  it('points outside the shell to the development launcher', () => {
    const fix = collectBridgeDiagnostics({ code: 'UNKNOWN' }).suggestedFix;
    expect(fix.startsWith('Start it with the per-app dev launcher')).toBe(true);
    expect(fix.endsWith(', then Retry.')).toBe(true);
  });
});

describe('captureBridgeDiagnostics', () => {
  it('still appends the report to the log when the clipboard refuses', async () => {
    const shell = installFakeShell(async () => null);
    const writeText = vi.fn(async () => {
      throw new Error('denied');
    });
    vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText }, userAgent: 'test' });
    const report = collectBridgeDiagnostics({ port: 5100, now: '2026-06-30T10:00:00.000Z' });
    await captureBridgeDiagnostics(report);
    const text = JSON.stringify(report, null, 2);
    expect(writeText).toHaveBeenCalledWith(text);
    expect(shell.invoke).toHaveBeenCalledWith('append_diagnostics_log', { text });
  });
});
