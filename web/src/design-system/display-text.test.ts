import { describe, expect, it } from 'vitest';
import { DISPLAY_TEXT_LENGTH, KEPT_MARKS, MARKS_OMITTED, displayText } from './display-text';
import { foldedRuns } from './text-cuts';

const ACUTE = '\u0301';
const ZWSP = '\u200b';
const MIB = 1024 * 1024;

// The longest run of marks and invisible characters in `text`, in code points.
function longestRun(text: string): number {
  let longest = 0;
  for (const run of text.match(/[\p{M}\p{Cf}\p{Default_Ignorable_Code_Point}]+/gu) ?? []) {
    longest = Math.max(longest, [...run].length);
  }
  return longest;
}

const hasLoneSurrogate = (text: string) => /\p{Cs}/u.test(text);

describe('displayText', () => {
  it.each([
    ['Devanagari', 'क्षत्रिय हिन्दी में संदेश प्राप्त हुआ'],
    ['Thai', 'ข้อความถูกปฏิเสธที่ ผู้ป่วยใน'],
    ['Vietnamese with stacked diacritics', 'Tiếng Việt: người, ở, ặ, ễ, ự'],
    ['Vietnamese decomposed', 'Vie\u0323\u0302t Nam ngu\u031b\u0300o\u031b\u0300i'],
    ['emoji ZWJ sequences', 'Family 👨‍👩‍👧‍👦, rainbow 🏳️‍🌈, eye 👁️‍🗨️, thumbs 👍🏽, keycap 1️⃣'],
    ['a subdivision flag of tags', 'England 🏴\u{e0067}\u{e0062}\u{e0065}\u{e006e}\u{e0067}\u{e007f}'],
    ['Hangul syllables and jamo', '한국어 메시지 \u1112\u1161\u11ab\u1100\u1173\u11af'],
    ['Arabic and Hebrew with a direction mark', 'رسالة مرفوضة \u200f שלום'],
    ['Latin with a soft hyphen and a word joiner', 'Epic\u00adADT \u2060Cerner'],
    ['a CJK interface name', '東京病院 検査結果 ORU^R01'],
  ])('leaves %s unchanged', (_name, text) => {
    expect(displayText(text)).toBe(text);
  });

  it.each([
    ['200,000 marks alone', ACUTE.repeat(200_000)],
    ['65,536 marks after one base', `a${ACUTE.repeat(65_536)}`],
    ['1 MiB of zero-width spaces', ZWSP.repeat(MIB)],
    ['marks and zero-width joiners in turn', `a${`${ACUTE}\u200d`.repeat(40_000)}b`],
    ['bidi controls and variation selectors', `x${'\u202e\ufe0f\u2066'.repeat(30_000)}y`],
    ['tags and astral variation selectors', `z${'\u{e0041}\u{e0101}'.repeat(30_000)}`],
    ['runs of marks after many bases', `${`e${ACUTE.repeat(500)}`.repeat(2000)}`],
  ])('bounds %s', (_name, text) => {
    const drawn = displayText(text);
    expect(drawn.length).toBeLessThanOrEqual(DISPLAY_TEXT_LENGTH);
    expect(longestRun(drawn)).toBeLessThanOrEqual(KEPT_MARKS);
    expect(drawn).toContain(MARKS_OMITTED);
    expect(hasLoneSurrogate(drawn)).toBe(false);
    // Unbounded in length (an assistant reply), the runs are still kept short.
    const whole = displayText(text, { maxLength: Infinity });
    expect(longestRun(whole)).toBeLessThanOrEqual(KEPT_MARKS);
    expect(whole.length).toBeLessThanOrEqual(text.length);
  });

  it('keeps the first marks of a long run and the text around it', () => {
    const drawn = displayText(`Zalgo a${ACUTE.repeat(65_536)} tail`);
    expect(drawn).toBe(`Zalgo a${ACUTE.repeat(KEPT_MARKS)}${MARKS_OMITTED} tail`);
    expect(displayText(`a${ACUTE.repeat(KEPT_MARKS)}`)).toBe(`a${ACUTE.repeat(KEPT_MARKS)}`);
  });

  it('counts a run in code points, never splitting an astral mark', () => {
    const tags = '\u{e0041}'.repeat(20);
    const drawn = displayText(`flag${tags}`);
    expect(drawn).toBe(`flag${'\u{e0041}'.repeat(KEPT_MARKS)}${MARKS_OMITTED}`);
  });

  it.each([
    ['a lone high surrogate', 'ab\ud83dcd', 'ab\ufffdcd'],
    ['a lone low surrogate', '\ude00x', '\ufffdx'],
    ['reversed halves', '\ude00\ud83d', '\ufffd\ufffd'],
    ['a high surrogate at the end', 'end\ud83d', 'end\ufffd'],
  ])('shows %s as U+FFFD', (_name, text, expected) => {
    expect(displayText(text)).toBe(expected);
  });

  it('cuts long text with an ellipsis, never between the halves of a pair', () => {
    const long = 'x'.repeat(DISPLAY_TEXT_LENGTH * 4);
    expect(displayText(long)).toBe(`${'x'.repeat(DISPLAY_TEXT_LENGTH - 1)}…`);
    const emoji = `${'x'.repeat(DISPLAY_TEXT_LENGTH - 2)}😀😀😀`;
    const drawn = displayText(emoji);
    expect(hasLoneSurrogate(drawn)).toBe(false);
    expect(drawn.endsWith('…')).toBe(true);
    expect(displayText(long, { maxLength: 10 })).toBe(`${'x'.repeat(9)}…`);
    expect(displayText(long, { maxLength: Infinity })).toBe(long);
  });

  // A long text is read only as far as it is drawn; what it draws is what the whole text,
  // tamed and then cut, would draw.
  it.each([
    ['1 MiB of one letter, no space', 'x'.repeat(MIB)],
    ['1 MiB of one CJK ideograph', '\u4e00'.repeat(MIB)],
    ['1 MiB of an astral ideograph', '\u{20000}'.repeat(MIB / 2)],
    ['a run of marks across the first step', `${'x'.repeat(4090)}${ACUTE.repeat(30)}tail`],
    ['a run of marks reaching far past the cut', `x${ACUTE.repeat(MIB)}tail`],
    ['short runs of marks across many steps', `${`e${ACUTE.repeat(9)}`.repeat(60_000)}`],
    ['a pair across the first step', `${'x'.repeat(4095)}${'😀'.repeat(3000)}`],
    ['a lone surrogate after the first step', `${'y'.repeat(5000)}\ud83d${'y'.repeat(5000)}`],
  ])('draws %s as the whole text would', (_name, text) => {
    const whole = displayText(text, { maxLength: Infinity });
    const expected = whole.length <= DISPLAY_TEXT_LENGTH ? whole : displayText(whole);
    const drawn = displayText(text);
    expect(drawn).toBe(expected);
    expect(drawn.length).toBeLessThanOrEqual(DISPLAY_TEXT_LENGTH);
    expect(hasLoneSurrogate(drawn)).toBe(false);
  });

  it('draws the same text for the same long title each time', () => {
    const title = `a${ACUTE.repeat(10_000)}`;
    expect(displayText(title)).toBe(displayText(`${title}`));
    expect(displayText(title, { maxLength: 4 })).toBe(`a${ACUTE.repeat(2)}…`);
  });
});

// One character of each family that takes no place of its own.
const WITHOUT_PLACE: [string, string][] = [
  ['a combining mark', '\u0301'],
  ['a zero-width space', ZWSP],
  ['a direction control', '\u202E'],
  ['a variation selector', '\uFE0F'],
  ['a tag', '\u{E0067}'],
  ['a Hangul filler', '\u3164'],
  ['a Hangul vowel jamo', '\u1161'],
  ['a Hangul final jamo of the extended block', '\uD7B0'],
  ['a skin tone', '\u{1F3FD}'],
  ['a code point reserved never to be drawn', '\u2065'],
];

describe('the titles and the text views', () => {
  it.each(WITHOUT_PLACE)('both draw a long run of %s as its first few', (_label, character) => {
    const run = character.repeat(20);
    const text = `a${run}b`;
    expect(displayText(text)).toBe(`a${character.repeat(KEPT_MARKS)}${MARKS_OMITTED}b`);
    const folded = foldedRuns(text, 0, text.length);
    expect(folded).toEqual([
      { start: 1 + character.length * KEPT_MARKS, end: 1 + run.length, count: 20 - KEPT_MARKS },
    ]);
  });
});
