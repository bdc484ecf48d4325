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

/** What a copy of the mirror took: the text, and why the clipboard refused it (null when it took it). */
export interface CliMirrorCopy {
  text: string;
  refusal: string | null;
}

/** Copies the mirror (or the fallback); never rejects, a refusal comes back with its reason. */
export async function copyCliMirror(fallback: string = CLI_MIRROR_FALLBACK): Promise<CliMirrorCopy> {
  const text = mirror ?? fallback;
  try {
    if (!navigator.clipboard?.writeText) throw new Error('The clipboard is not available here.');
    await navigator.clipboard.writeText(text);
    return { text, refusal: null };
  } catch (error) {
    return { text, refusal: clipboardRefusal(error) };
  }
}

function clipboardRefusal(error: unknown): string {
  if (typeof error === 'object' && error !== null && 'message' in error) {
    const message = String(error.message);
    if (message) return message;
  }
  return 'The clipboard refused the text.';
}

export async function writeClipboard(text: string): Promise<void> {
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    // A refused or unavailable clipboard leaves nothing to do.
  }
}
