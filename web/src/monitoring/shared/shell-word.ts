// Words a POSIX shell reads literally; anything else is single-quoted, so a command the
// screens print can be pasted into a terminal whatever the id holds.
const PLAIN_WORD = /^[A-Za-z0-9._:@%+=,/-]+$/;

export function shellWord(word: string): string {
  if (PLAIN_WORD.test(word)) return word;
  return `'${word.replaceAll("'", `'\\''`)}'`;
}
