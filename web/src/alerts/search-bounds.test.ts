import { describe, expect, it } from 'vitest';
import { SEARCH_MAX_LENGTH, searchLengthNote, searchToApply } from './search-bounds';

describe('the alert search bounds', () => {
  const longest = 'x'.repeat(SEARCH_MAX_LENGTH);
  it.each([
    ['a two-character search', ' ab ', ''],
    ['a three-character search, trimmed', '  abc ', 'abc'],
    ['the longest search', longest, longest],
    ['the longest search with blanks around it', `  ${longest}  `, longest],
    ['a search one character too long', `${longest}y`, null],
  ])('applies %s as %j', (_name, text, applied) => {
    expect(searchToApply(text)).toBe(applied);
  });

  it('says why a pasted message is not sent, and nothing of a search that is', () => {
    expect(searchLengthNote('MSH|'.repeat(5_000))).toBe(
      'Searches are limited to 500 characters. This one has 20,000 and is not sent; shorten it to search.',
    );
    expect(searchLengthNote(` ${longest} `)).toBeNull();
  });

  it('keeps the longest search within a request line that servers accept, however it encodes', () => {
    // Nine bytes once encoded is the most a single UTF-16 unit can take.
    const widest = '€'.repeat(SEARCH_MAX_LENGTH);
    const applied = searchToApply(widest);
    expect(applied).toBe(widest);
    expect(new URLSearchParams({ search: applied ?? '' }).toString().length).toBeLessThanOrEqual(4_600);
  });
});
