/** The fewest characters a search needs before it is sent. */
export const SEARCH_MIN_LENGTH = 3;

/**
 * The most characters a search may have. The search travels in the request line, which
 * servers and proxies commonly refuse beyond 8 KiB; even a text whose every character
 * takes nine bytes once encoded stays well under that at this length.
 */
export const SEARCH_MAX_LENGTH = 500;

/**
 * The search to send for the text in the box: the trimmed text, or the empty text when
 * it is too short to search by. Null when it is too long to send, so the search already
 * applied stays.
 */
export function searchToApply(text: string): string | null {
  const trimmed = text.trim();
  if (trimmed.length > SEARCH_MAX_LENGTH) return null;
  return trimmed.length >= SEARCH_MIN_LENGTH ? trimmed : '';
}

/** What the box says of a text too long to send; null for any other text. */
export function searchLengthNote(text: string): string | null {
  const length = text.trim().length;
  if (length <= SEARCH_MAX_LENGTH) return null;
  return `Searches are limited to ${SEARCH_MAX_LENGTH.toLocaleString('en-US')} characters. This one has ${length.toLocaleString('en-US')} and is not sent; shorten it to search.`;
}
