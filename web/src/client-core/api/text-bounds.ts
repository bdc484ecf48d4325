/**
 * How much an operator may type into a field, by where the text travels. Every field
 * whose text is sent takes one of these bounds, shows the note below at the field once
 * the text is longer, and sends nothing until it is shortened: a refusal after the
 * request, or a record made that no request can reach again, helps nobody.
 *
 * The limits are on bytes; the bounds are set in characters (UTF-16 units, as a text
 * field counts them) so that an operator can read them, and each is small enough that
 * even the widest characters stay within the bytes.
 */

/**
 * Text in the request line: a path segment or a query value. Servers commonly refuse a
 * request line beyond 8 KiB, and a refusal there comes back without any answer the page
 * may read. One UTF-16 unit takes at most nine bytes once percent-encoded (a three-byte
 * character, each byte written as "%XX"), so 500 of them take at most 4,500 and leave
 * room for the rest of the line.
 */
export const REQUEST_LINE_TEXT_MAX_LENGTH = 500;

/**
 * Text in a JSON body. The smallest body limit the console sends to is the feedback
 * service's 64 KiB (the Bridge takes 1 MiB). One UTF-16 unit takes at most six bytes in
 * JSON (a control character or a lone surrogate written as "\uXXXX"), so 10,000 of them
 * take at most 60,000 and leave room for the body's other members.
 */
export const BODY_TEXT_MAX_LENGTH = 10_000;

/** The longest e-mail address mail systems deliver to; it shares a body with other text. */
export const EMAIL_ADDRESS_MAX_LENGTH = 254;

export type TextCarrier = 'request-line' | 'body' | 'email';

const MAX_LENGTH: Record<TextCarrier, number> = {
  'request-line': REQUEST_LINE_TEXT_MAX_LENGTH,
  body: BODY_TEXT_MAX_LENGTH,
  email: EMAIL_ADDRESS_MAX_LENGTH,
};

export interface TextBound {
  /** Where the text travels, which sets its limit. */
  carrier: TextCarrier;
  /** What the field holds, in the plural, as the note's subject: "Searches", "Window names". */
  what: string;
  /** What shortening the text lets the operator do: "search", "create the window". */
  to?: string;
}

export function textMaxLength(carrier: TextCarrier): number {
  return MAX_LENGTH[carrier];
}

/** Whether the text, as it would be sent, is within its bound. */
export function isWithinBound(text: string, carrier: TextCarrier): boolean {
  return text.length <= MAX_LENGTH[carrier];
}

const count = (value: number) => value.toLocaleString('en-US');

/**
 * What the field says of a text too long to send, or null for any other text. The text
 * is measured as it would be sent (trimmed, where the field sends it trimmed).
 */
export function textBoundNote(text: string, bound: TextBound): string | null {
  const max = MAX_LENGTH[bound.carrier];
  if (text.length <= max) return null;
  const advice = bound.to ? ` and is not sent; shorten it to ${bound.to}.` : '.';
  return `${bound.what} are limited to ${count(max)} characters. This one has ${count(text.length)}${advice}`;
}
