/** The noun the assistant's prompts use for each kind of item a screen can hand it. */
export const ITEM_KIND_NOUNS: Record<string, string> = {
  'validation-error': 'validation error',
  alert: 'alert',
  'diff-row': 'diff',
  message: 'message',
  segment: 'segment',
  interface: 'interface',
  trace: 'trace',
};

export function nounForKind(kind: string): string {
  return ITEM_KIND_NOUNS[kind] ?? kind;
}
