import { describe, expect, it } from 'vitest';
import { fhirBundle } from './fixtures/evidence-documents';
import { reindentJson } from './json-layout';

describe('re-indenting a JSON document', () => {
  // Each value is written as it was sent: JSON.parse and JSON.stringify would change every one.
  it.each([
    ['trailing zeros', '{"value":0.01000,"n":31.00}', '{\n  "value": 0.01000,\n  "n": 31.00\n}'],
    ['exponents', '[1E+2,2.50e-3,-0e0]', '[\n  1E+2,\n  2.50e-3,\n  -0e0\n]'],
    ['a large integer', '{"id":12345678901234567890}', '{\n  "id": 12345678901234567890\n}'],
    ['an overflowing number', '{"x":1e400,"y":-1e400}', '{\n  "x": 1e400,\n  "y": -1e400\n}'],
    ['a repeated member', '{"a":1,"a":2}', '{\n  "a": 1,\n  "a": 2\n}'],
    [
      'escaped characters',
      String.raw`{"s":"\u00e9\/\"\\\b\f\n\r\t\uD83D\uDE00","k\u0041":"x"}`,
      String.raw`{
  "s": "\u00e9\/\"\\\b\f\n\r\t\uD83D\uDE00",
  "k\u0041": "x"
}`,
    ],
    [
      'non-ASCII text',
      '{"name":"Zoë 李 😀","unit":"µmol/L"}',
      '{\n  "name": "Zoë 李 😀",\n  "unit": "µmol/L"\n}',
    ],
    [
      'empty containers and nesting',
      ' \r\n{ "a" : [ ] , "b" : { } , "c" : [ [ 1 , true ] , { "d" : null } ] }\t',
      '{\n  "a": [],\n  "b": {},\n  "c": [\n    [\n      1,\n      true\n    ],\n    {\n      "d": null\n    }\n  ]\n}',
    ],
    ['a bare value', ' "text" ', '"text"'],
  ])('keeps %s as sent', (_, document, laidOut) => {
    expect(reindentJson(document)).toBe(laidOut);
  });

  it('lays out a document of plain values as JSON.stringify does', () => {
    const document = fhirBundle(20_000);
    expect(reindentJson(document)).toBe(JSON.stringify(JSON.parse(document), null, 2));
  });

  it('lays out a deeply nested document without running out of stack', () => {
    const depth = 50_000;
    const laidOut = reindentJson(`${'['.repeat(depth)}${']'.repeat(depth)}`);
    // Its indentation alone would be billions of characters: it is refused, not thrown.
    expect(laidOut).toBeNull();
    const shallow = reindentJson(`${'['.repeat(200)}1${']'.repeat(200)}`);
    expect(shallow?.split('\n')).toHaveLength(401);
  });

  it.each([
    ['a trailing comma', '{"a":1,}'],
    ['a leading zero', '[01]'],
    ['a bare point', '[1.]'],
    ['a plus sign', '[+1]'],
    ['a raw control character in a string', '["a\tb"]'],
    ['an unknown escape', String.raw`["\x41"]`],
    ['a short unicode escape', String.raw`["\u12"]`],
    ['an unclosed string', '{"a":"b}'],
    ['an unclosed object', '{"a":1'],
    ['a missing colon', '{"a" 1}'],
    ['a key that is not a string', '{a:1}'],
    ['a second value', '{} {}'],
    ['a misspelt literal', '[tru]'],
    ['NaN', '[NaN]'],
    ['a closing bracket of the other kind', '[1}'],
    ['no value', '   '],
  ])('refuses %s', (_, document) => {
    expect(() => JSON.parse(document)).toThrow();
    expect(reindentJson(document)).toBeNull();
  });
});
