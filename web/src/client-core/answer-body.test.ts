import { describe, expect, it } from 'vitest';
import { parseAnswerBody } from './answer-body';
import { readAnswerBytes } from './answer-bytes';
import { chunkedResponse } from './fixtures/fetch';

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
    expect(await parseAnswerBody([new Uint8Array(body)])).toEqual(expected);
  });
});

describe('an answer read piece by piece', () => {
  const text = '{"name":"é一\u{1F600}","n":[1,2]}';
  const encoded = new TextEncoder().encode(text);

  it('reads the same whatever byte the pieces break at', async () => {
    for (let cut = 0; cut <= encoded.length; cut += 1) {
      const pieces = await readAnswerBytes(chunkedResponse([encoded.slice(0, cut), encoded.slice(cut)]));
      expect(await parseAnswerBody(pieces)).toEqual({ body: JSON.parse(text) });
    }
  });

  it('rejects an answer that breaks off, as reading it whole does', async () => {
    const broken = new Response(
      new ReadableStream<Uint8Array>({
        start(controller) {
          controller.enqueue(encoded.slice(0, 4));
          controller.error(new TypeError('network error'));
        },
      }),
    );
    await expect(readAnswerBytes(broken)).rejects.toThrow('network error');
  });
});
