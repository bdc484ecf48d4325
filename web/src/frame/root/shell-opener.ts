import { openExternalUrl } from '@/client-core';
import type { ExternalOpenResult } from '@/design-system';

// The shell's answer when its allowlist refuses an address (as opposed to an opener that failed).
const REFUSED = 'URL host is not in the external allowlist';

/** Opens an address through the shell's `open_external_url`, telling a refusal from a failure. */
export async function openThroughShell(url: string): Promise<ExternalOpenResult> {
  const result = await openExternalUrl(url);
  if (result.ok) return { ok: true };
  return { ok: false, isRefused: result.error.message.includes(REFUSED) };
}
