import { hasShellGlobal, shellInvoke } from './shell-bridge';

export const BRIDGE_NOUN = 'Bridge';

export interface BridgeDiagnostics {
  timestamp: string;
  app?: string;
  appVersion?: string;
  connectivity?: string;
  code: string;
  expectedBase: string;
  inShell: boolean;
  userAgent?: string;
  recentFailures?: unknown[];
  suggestedFix: string;
}

export interface BridgeDiagnosticsInput {
  app?: string;
  appVersion?: string;
  connectivity?: string;
  code?: string;
  expectedBase?: string;
  port?: number;
  now?: string;
  recentFailures?: unknown[];
}

export const DEV_LAUNCHER_FIX = `Start it with the per-app dev launcher (for example \`npm run dev:norv\` from the repository root), then Retry.`;

function suggestedFixFor(code: string, inShell: boolean): string {
  if (code === 'BRIDGE_UNHEALTHY') {
    return `The ${BRIDGE_NOUN} is responding but not healthy — check its logs, then Retry.`;
  }
  if (code === 'MALFORMED_RESPONSE') {
    return `The ${BRIDGE_NOUN} returned an unexpected response — check its version, then Retry.`;
  }
  return inShell ? `Restart the app, or open ${BRIDGE_NOUN} settings, then Retry.` : DEV_LAUNCHER_FIX;
}

export function collectBridgeDiagnostics(input: BridgeDiagnosticsInput = {}): BridgeDiagnostics {
  const inShell = hasShellGlobal();
  const code = input.code ?? 'UNKNOWN';
  const expectedBase =
    input.expectedBase ?? (input.port !== undefined ? `http://localhost:${input.port}` : 'unknown');
  const userAgent = typeof navigator !== 'undefined' && navigator.userAgent ? navigator.userAgent : undefined;
  // Members are assigned in the order of the report; absent ones vanish in JSON.
  return {
    timestamp: input.now ?? new Date().toISOString(),
    app: input.app,
    appVersion: input.appVersion,
    connectivity: input.connectivity,
    code,
    expectedBase,
    inShell,
    userAgent,
    recentFailures: input.recentFailures,
    suggestedFix: suggestedFixFor(code, inShell),
  };
}

/** Copies the report to the clipboard and appends it to the shell's diagnostics log. */
export async function captureBridgeDiagnostics(diagnostics: BridgeDiagnostics): Promise<void> {
  const text = JSON.stringify(diagnostics, null, 2);
  try {
    if (typeof navigator !== 'undefined' && navigator.clipboard?.writeText) {
      await navigator.clipboard.writeText(text);
    }
  } catch {
    // The clipboard is a convenience; the log below still records the report.
  }
  await shellInvoke('append_diagnostics_log', { text });
}
