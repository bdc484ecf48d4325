import { describe, expect, it } from 'vitest';
import { pathSegment, pathSegmentProblem } from './request-parts';

/** The name the Bridge reads from the request's last segment, decoding it once as it does. */
function nameTheBridgeReads(name: string): { segments: number; name: string } {
  const { pathname } = new URL(`http://bridge.test/api/norv/silences/${pathSegment(name)}`);
  const segments = pathname.split('/').slice(1);
  return { segments: segments.length, name: decodeURIComponent(segments.at(-1) ?? '') };
}

describe('names in a path segment', () => {
  // Every name the console accepts reaches the Bridge as itself, in the one segment after
  // "silences" (four segments in all).
  it.each([
    'night window',
    'ward/2',
    '50% load',
    '%2E%2E',
    '...',
    '.hidden',
    'a..b',
    'why?x=1#top',
    'tab\there',
    'line\nbreak',
    'nul\u0000byte',
    'back\\slash',
    'plus+sign',
    'Überwachung ☂ 😀',
  ])('sends %j so that the Bridge reads it back', (name) => {
    expect(pathSegmentProblem(name)).toBeNull();
    expect(nameTheBridgeReads(name)).toEqual({ segments: 4, name });
  });

  it.each([
    ['', 'A name is required.'],
    ['.', 'cannot be addressed once made'],
    ['..', 'cannot be addressed once made'],
    ['bad\uD800half', 'cannot be sent in a web address'],
    ['\uDC00', 'cannot be sent in a web address'],
    // 18,000 bytes once encoded: a server refuses the request line that would remove it.
    ['é'.repeat(3_000), 'Window names are limited to 500 characters. This one has 3,000.'],
  ])('refuses %j with its reason', (name, reason) => {
    expect(pathSegmentProblem(name, 'window')).toContain(reason);
  });

  it('names the kind of record in the reason', () => {
    expect(pathSegmentProblem('..', 'window')).toBe(
      'A window named ".." cannot be addressed once made, since a web address reads it as a folder step. Choose another name.',
    );
  });

  // No encoding brings "." or ".." to the Bridge; the request must at least stay on its
  // own path rather than act on the collection above it.
  it.each(['.', '..'])('keeps a request for %j on its own path', (name) => {
    expect(nameTheBridgeReads(name).segments).toBe(4);
  });
});
