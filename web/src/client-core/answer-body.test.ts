import { describe, expect, it } from 'vitest';
import { parseAnswerBody } from './answer-body';

const bytes = (...parts: (string | number[])[]) =>
  new Uint8Array(
    parts.flatMap((part) => (typeof part === 'string' ? [...new TextEncoder().encode(part)] : part)),
  ).buffer;

describe('parseAnswerBody', () => {
  it.each([
    ['plain JSON', bytes('{"a":"é"}')],
    ['a byte order mark before it', bytes([0xef, 0xbb, 0xbf], '{"a":1}')],
    ['ill-formed UTF-8 in a text', bytes('{"a":"', [0xc3, 0x28, 0xff], '"}')],
    ['text that is no JSON', bytes('<html>')],
    ['no body', bytes()],
  ])('reads %s as the answer text reads', async (_, body) => {
    const expected = await new Response(body.slice(0))
      .text()
      .then((text) => ({ body: JSON.parse(text) as unknown }))
      .catch(() => 'not-json');
    expect(await parseAnswerBody(body)).toEqual(expected);
  });
});
