import { REQUEST_LINE_TEXT_MAX_LENGTH, textBoundNote, type TextBound } from '@/client-core';

/** The fewest characters a search needs before it is sent. */
export const SEARCH_MIN_LENGTH = 3;

/** The most characters a search may have: it travels in the request line. */
export const SEARCH_MAX_LENGTH = REQUEST_LINE_TEXT_MAX_LENGTH;

const SEARCH_BOUND: TextBound = { carrier: 'request-line', what: 'Searches', to: 'search' };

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
  return textBoundNote(text.trim(), SEARCH_BOUND);
}
