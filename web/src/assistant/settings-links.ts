// Return targets are normalised against an origin that never reaches the network.
const PLACEHOLDER_ORIGIN = 'https://return-target.invalid';

/**
 * The in-app path a settings link may send the user back to, or undefined for
 * anything that could leave the application or loop back into the settings.
 */
export function readBrisaReturnTarget(value: string | null | undefined): string | undefined {
  if (!value || !value.startsWith('/') || value.startsWith('//') || value.startsWith('/settings')) {
    return undefined;
  }
  let url: URL;
  try {
    url = new URL(value, PLACEHOLDER_ORIGIN);
  } catch {
    return undefined;
  }
  if (url.origin !== PLACEHOLDER_ORIGIN) return undefined;
  const target = url.pathname + url.search + url.hash;
  // A backslash after the first slash reads as a second slash once resolved.
  return target.startsWith('/settings') ? undefined : target;
}

/** The assistant tab of the settings page, remembering where the user came from. */
export function buildBrisaSettingsHref(currentPath: string | null | undefined): string {
  const target = readBrisaReturnTarget(currentPath);
  return target === undefined
    ? '/settings?tab=ai'
    : `/settings?tab=ai&${new URLSearchParams({ returnTo: target }).toString()}`;
}
