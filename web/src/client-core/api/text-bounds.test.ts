import { describe, expect, it } from 'vitest';
import { BODY_TEXT_MAX_LENGTH, EMAIL_ADDRESS_MAX_LENGTH, REQUEST_LINE_TEXT_MAX_LENGTH } from './text-bounds';

// Each bound keeps even the widest text within the bytes its carrier allows.
describe('the bounds of typed text', () => {
  const bytes = (text: string) => new TextEncoder().encode(text).length;

  it('keeps the longest request-line text far within an 8 KiB request line, however it encodes', () => {
    const widest = '€'.repeat(REQUEST_LINE_TEXT_MAX_LENGTH);
    expect(encodeURIComponent(widest).length).toBeLessThanOrEqual(4_500);
  });

  it('keeps the longest body text and e-mail address within a 64 KiB body, however they encode', () => {
    const widest = '\u0001'.repeat(BODY_TEXT_MAX_LENGTH);
    const report = JSON.stringify({ message: widest, email: '\u0001'.repeat(EMAIL_ADDRESS_MAX_LENGTH) });
    expect(bytes(report)).toBeLessThan(64 * 1024 - 2_000);
  });
});
