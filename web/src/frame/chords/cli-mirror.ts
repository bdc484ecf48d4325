export const CLI_MIRROR_FALLBACK = 'corvane --help';

let mirror: string | null = null;

/** Keeps the command-line equivalent of the current view; blank text clears it. */
export function publishCliMirror(text: string | null | undefined): void {
  const trimmed = text?.trim() ?? '';
  mirror = trimmed === '' ? null : trimmed;
}

export function getCliMirror(): string | null {
  return mirror;
}

/** Copies the mirror (or the fallback) and resolves to the text, even when the clipboard refused it. */
export async function copyCliMirror(fallback: string = CLI_MIRROR_FALLBACK): Promise<string> {
  const text = mirror ?? fallback;
  await writeClipboard(text);
  return text;
}

export async function writeClipboard(text: string): Promise<void> {
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    // A refused or unavailable clipboard leaves nothing to do.
  }
}
