const FNV_OFFSET_BASIS = 0x811c9dc5;
const FNV_PRIME = 0x01000193;

/**
 * The 32-bit FNV-1a hash of a rule id and its evidence keys, as 8 lower-case
 * hexadecimal digits. It runs over UTF-16 code units so that the same finding
 * gets the same fingerprint on every machine without an encoding step; the
 * NUL separator keeps ["ab", "c"] apart from ["a", "bc"].
 */
export function fingerprint(ruleId: string, evidenceKeys: readonly string[]): string {
  const text = [ruleId, ...evidenceKeys].join('\u0000');
  let hash = FNV_OFFSET_BASIS;
  for (let index = 0; index < text.length; index += 1) {
    hash = Math.imul(hash ^ text.charCodeAt(index), FNV_PRIME) >>> 0;
  }
  return hash.toString(16).padStart(8, '0');
}
