import type { Locator, Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { defineStandInSuite } from './support/standin-suite';
import { fhirBundle } from '@/alerts/fixtures/evidence-documents';
import { WRAPPED_ROW_UNITS } from '@/design-system/text-cuts';

// The alert workspace's HL7 evidence views in Chromium, with the evidence of a case
// replaced by long and hostile messages as an outside sender could send them.

const HEADER = 'MSH|^~\\&|LAB|UH|EHR|UH|20260301||ORU^R01|C1|P|2.5.1';
const SEGMENTS = 2000;
const LONG = [
  HEADER,
  ...Array.from(
    { length: SEGMENTS - 1 },
    (_, index) => `OBX|${index + 1}|NM|2823-3^Potassium||${index}|mmol/L`,
  ),
].join('\r');
const LAST_LINE = `OBX|${SEGMENTS - 1}|NM|2823-3^Potassium||${SEGMENTS - 2}|mmol/L`;

const suite = defineStandInSuite({ NORV_STANDIN_ALERTS_PER_HOUR: '0', NORV_STANDIN_ALERT_CASES: '9' });

interface Highlight {
  start: number;
  length: number;
  label: string;
}

/** Every evidence the page reads holds `content`, with `highlights` when given. */
async function replaceEvidence(page: Page, content: string, highlights?: Highlight[]): Promise<void> {
  await page.route(/\/evidence$/, async (route) => {
    const answer = await route.fetch();
    const body = (await answer.json()) as {
      data: { content: string; isMasked: boolean; highlights: Highlight[] };
    };
    body.data.content = content;
    body.data.isMasked = false;
    // A document without highlights of its own is shown re-indented.
    if (highlights !== undefined) body.data.highlights = highlights;
    await route.fulfill({ response: answer, json: body });
  });
}

/**
 * Opens a case whose evidence holds `content`; with `standard`, the case's occurrences
 * name that standard instead of HL7.
 */
async function openWithEvidence(
  content: string,
  {
    standard,
    highlights,
    withoutViewReports,
  }: { standard?: string; highlights?: Highlight[]; withoutViewReports?: boolean } = {},
): Promise<Page> {
  const page = await suite.open();
  // The page never reports what comes near the view, so rows not drawn at first stay text.
  if (withoutViewReports)
    await page.addInitScript(() => {
      window.IntersectionObserver = class {
        observe() {}
        unobserve() {}
        disconnect() {}
        takeRecords() {
          return [];
        }
      } as unknown as typeof IntersectionObserver;
    });
  if (standard !== undefined)
    await page.route(/\/api\/norv\/alerts\/case-seed-00007(\/occurrences)?$/, async (route) => {
      const answer = await route.fetch();
      const text = (await answer.text()).replace(/"standard":"[^"]*"/g, `"standard":"${standard}"`);
      await route.fulfill({ response: answer, body: text });
    });
  await replaceEvidence(page, content, standard === undefined ? undefined : (highlights ?? []));
  await page.goto(`${suite.server.origin}/alert?alertId=case-seed-00007`);
  await page.getByTestId(standard === undefined ? 'hl7-raw' : 'evidence-raw').waitFor();
  return page;
}

const poll = <T>(read: () => Promise<T> | T) => expect.poll(read, { timeout: 15_000 });
/**
 * Resolves once the box has stayed the same (its height, position and elements) over a few
 * animation frames: the page has done what a scroll or a toggle asked of it, however busy
 * the machine is.
 */
const settled = (box: Locator) =>
  box.evaluate(
    (element) =>
      new Promise<void>((resolve) => {
        let last = '';
        let still = 0;
        const look = () => {
          const now = `${element.scrollHeight} ${element.scrollTop} ${element.getElementsByTagName('*').length}`;
          still = now === last ? still + 1 : 0;
          last = now;
          if (still >= 3) resolve();
          else requestAnimationFrame(look);
        };
        requestAnimationFrame(look);
      }),
  );
const pressDecoded = (page: Page) =>
  page.evaluate(() =>
    [...document.querySelectorAll('button')].find((button) => button.textContent === 'Decoded')?.click(),
  );

/** Presses Copy and checks that the clipboard holds the evidence byte for byte. */
async function expectCopied(page: Page, content: string): Promise<void> {
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], {
    origin: suite.server.origin,
  });
  await pressButton(page, 'Copy');
  await page.getByText('Evidence copied.').waitFor();
  const copied = await page.evaluate(() => navigator.clipboard.readText());
  expect(copied.length).toBe(content.length);
  expect(copied === content).toBe(true);
}

describe('a long HL7 message', () => {
  it('keeps every line in the raw view, drawing fields only near the view', async () => {
    const page = await openWithEvidence(LONG);
    const raw = page.getByTestId('hl7-raw');
    // Every line is there to select, copy and find, most of them as plain text in runs
    // of many lines each, so the page holds few elements for them.
    expect(await raw.textContent()).toContain(LAST_LINE);
    const runs = await raw.evaluate((box) =>
      [...box.querySelectorAll<HTMLElement>('[data-row-end]')].map((run) => ({
        lines: Number(run.dataset.rowEnd) - Number(run.dataset.rowIndex),
        text: run.querySelector('[data-plain-line]')?.textContent?.split('\n').length,
      })),
    );
    expect(runs.reduce((sum, run) => sum + run.lines, 0)).toBeGreaterThan(SEGMENTS - 200);
    expect(runs.every((run) => run.text === run.lines)).toBe(true);
    expect(await raw.locator('*').count()).toBeLessThan(2_000);
    expect(await raw.locator('button').count()).toBeLessThan(200 * 6);
    await raw.evaluate((box) => box.scrollTo({ top: box.scrollHeight }));
    const lastField = page.locator(`[data-row-index="${SEGMENTS - 1}"] button[title^="OBX.5"]`);
    await poll(() => lastField.count()).toBe(1);
    await lastField.click();
    await poll(() => page.getByTestId('field-strip').textContent()).toContain(String(SEGMENTS - 2));
  });

  it('selects the field under a click on a line still in a run of plain text', async () => {
    const page = await openWithEvidence(LONG, { withoutViewReports: true });
    const raw = page.getByTestId('hl7-raw');
    const place = await raw.evaluate((box) => {
      const runs = [...box.querySelectorAll<HTMLElement>('[data-row-end]')];
      const run = runs[Math.floor(runs.length / 2)]!;
      const top = run.getBoundingClientRect().top - box.getBoundingClientRect().top + box.scrollTop;
      box.scrollTo({ top: top + 200 });
      const node = run.querySelector('[data-plain-line]')!.firstChild!;
      const lines = node.textContent!.split('\n');
      const line = 12;
      const lineStart = lines.slice(0, line).join('\n').length + 1;
      return {
        at: node.textContent!.indexOf('||', lineStart) + 2,
        text: lines[line]!,
        first: run.dataset.rowIndex,
      };
    });
    // Once the run is laid out where it is seen, its line's fifth field is clicked.
    await settled(raw);
    const point = await raw.evaluate((box, { first, at }) => {
      const node = box.querySelector(`[data-row-index="${first}"] [data-plain-line]`)!.firstChild!;
      const range = document.createRange();
      range.setStart(node, at);
      range.setEnd(node, at + 1);
      const rect = range.getBoundingClientRect();
      return { x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 };
    }, place);
    await page.mouse.click(point.x, point.y);
    const clicked = place.text;
    // The clicked line's OBX.5, which is its value.
    const value = clicked.split('|')[5]!;
    await poll(() => page.getByTestId('field-strip').textContent()).toContain('OBX.5');
    expect(await page.getByTestId('field-strip').textContent()).toContain(value);
  });

  it('draws the decoded rows in and near its box, every field reachable by scrolling', async () => {
    const page = await openWithEvidence(LONG);
    await pressDecoded(page);
    const box = page.getByTestId('hl7-decoded');
    await box.waitFor();
    const total = 11 + (SEGMENTS - 1) * 6;
    expect(await page.locator('table[aria-rowcount]').getAttribute('aria-rowcount')).toBe(String(total + 1));
    expect(await page.locator('[data-window-row]').count()).toBeLessThan(100);
    await box.evaluate((element) => element.scrollTo({ top: element.scrollHeight }));
    await poll(() => page.locator(`[data-window-row="${total - 1}"]`).count()).toBe(1);
    expect(await page.locator(`[data-window-row="${total - 1}"]`).textContent()).toContain('mmol/L');
  });
});

const segments = (count: number, line: string) =>
  [HEADER, ...Array.from({ length: count }, () => line)].join('\r');

describe('an HL7 message just under the field limits', () => {
  it.each([
    ['24 segments of 2,000 "|"', segments(24, `ZPD${'|'.repeat(2000)}`), 3_000, 10_000],
    ['10 segments of 2,000 "|"', segments(10, `ZPD${'|'.repeat(2000)}`), 1_500, 5_000],
    ['49 segments of 1,000 "^"', segments(49, `OBX|1|ST|X||${'^'.repeat(1000)}`), 600, 2_400],
    ['4,999 segments of 9 fields', segments(4998, 'OBX|1|NM|K||4.1|mmol/L|3.5-5.1|N|F'), 1_000, 20_000],
  ])('draws a bounded number of fields for %s', async (_label, content, buttons, elements) => {
    const page = await openWithEvidence(content);
    // Rows near the view are drawn once the page reports them.
    await poll(() => page.locator('[data-testid="hl7-raw"] [data-row-index] button').count()).toBeGreaterThan(
      0,
    );
    await settled(page.getByTestId('hl7-raw'));
    expect(await page.locator('[data-testid="hl7-raw"] button').count()).toBeLessThan(buttons);
    expect(await page.locator('[data-testid="hl7-raw"] *').count()).toBeLessThan(elements);
  });

  it('selects a field of a long row that is still text when it is clicked', async () => {
    const content = segments(
      3,
      `ZPD${Array.from({ length: 1500 }, (_, index) => `|v${index + 1}`).join('')}`,
    );
    const page = await openWithEvidence(content);
    const row = page.locator('[data-row-index="1"]');
    await poll(() => row.locator('button').count()).toBeGreaterThan(0);
    // Field 800 lies in the row's text; clicking it draws the fields around it.
    const box = await row.evaluate((element) => {
      const stretch = [...element.querySelectorAll<HTMLElement>('[data-plain-line]')].find((span) =>
        span.textContent?.includes('|v800|'),
      )!;
      // A long stretch is drawn as several pieces of text.
      const node = [...stretch.childNodes].find((child) => child.textContent?.includes('|v800|'))!;
      const at = node.textContent!.indexOf('|v800|') + 2;
      const range = document.createRange();
      range.setStart(node, at);
      range.setEnd(node, at + 1);
      const scroller = element.closest<HTMLElement>('[data-testid="hl7-raw"]')!;
      scroller.scrollLeft += range.getBoundingClientRect().left - scroller.getBoundingClientRect().left - 200;
      const rect = range.getBoundingClientRect();
      return { x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 };
    });
    await page.mouse.click(box.x, box.y);
    await poll(() => page.getByTestId('field-strip').textContent()).toContain('ZPD.800');
    expect(await page.getByTestId('field-strip').textContent()).toContain('v800');
    await poll(() => row.locator('button[title^="ZPD.800 "]').count()).toBe(1);
  });
});

describe('an embedded document of 250 KiB in one field', () => {
  const value = Buffer.from(Uint8Array.from({ length: 187_000 }, (_, index) => (index * 7) % 256)).toString(
    'base64',
  );
  const content = `${HEADER}\rOBX|1|ED|PDF^Report||${value}|N`;

  it('is decoded in a box of its own as lines near the view, its end reached by scrolling', async () => {
    const page = await openWithEvidence(content);
    await pressDecoded(page);
    const box = page.locator(
      '[data-testid="hl7-decoded"] [data-window-row] td:nth-child(4) [data-long-value]',
    );
    await poll(() => box.count()).toBe(1);
    const drawn = () => box.evaluate((element) => element.textContent ?? '');
    await poll(async () => (await drawn()).length).toBeGreaterThan(0);
    expect(value.startsWith(await drawn())).toBe(true);
    expect((await drawn()).length).toBeLessThan(value.length / 4);
    // The value is as tall as all its lines: its last ones are drawn at the bottom of its box.
    await box.evaluate((element) => element.scrollTo({ top: element.scrollHeight }));
    await poll(async () => (await drawn()).endsWith(value.slice(-40))).toBe(true);
    await settled(box);
    const rows = await box.evaluate((element) => {
      const bottoms = [...element.querySelectorAll('[data-text-row]')].map(
        (row) => row.getBoundingClientRect().bottom,
      );
      const view = element.getBoundingClientRect();
      return { last: Math.max(...bottoms), top: view.top, bottom: view.bottom, scrollTop: element.scrollTop };
    });
    expect(rows.scrollTop).toBeGreaterThan(10_000);
    expect(rows.last).toBeGreaterThan(rows.top);
    expect(rows.last).toBeLessThanOrEqual(rows.bottom + 1);
  });
});

describe('evidence text', () => {
  it('is set in the monospace face with each character drawn as itself, never as a ligature', async () => {
    const page = await openWithEvidence(`${HEADER}\rOBX|1|ST|X||a->b==c||d|N`);
    // The face and its ligatures where the field's text is drawn.
    const drawnAs = (testId: string) =>
      page.getByTestId(testId).evaluate((box) => {
        const walker = document.createTreeWalker(box, NodeFilter.SHOW_TEXT);
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
          if (!(node as Text).data.includes('->')) continue;
          const style = getComputedStyle(node.parentElement!);
          return { face: style.fontFamily.split(',')[0], ligatures: style.fontVariantLigatures };
        }
        return null;
      });
    const monospace = { face: '"JetBrains Mono"', ligatures: 'none' };
    expect(await drawnAs('hl7-raw')).toEqual(monospace);
    await pressDecoded(page);
    await page.getByTestId('hl7-decoded').waitFor();
    await poll(() => drawnAs('hl7-decoded')).toEqual(monospace);
  });
});

describe('a document that is not HL7', () => {
  it('keeps only the text near the view of a 4 MB document, and reaches its end by scrolling', async () => {
    const content = `${fhirBundle(4_000_000).slice(0, -2)},"last-entry"]}`;
    const page = await openWithEvidence(content, { standard: 'FHIR' });
    await page.getByRole('note').filter({ hasText: 'it is shown as it stands.' }).waitFor();
    const raw = page.getByTestId('evidence-raw');
    expect(await raw.evaluate((box) => box.textContent!.length)).toBeLessThan(500_000);
    // It is one line, as sent, going on in the next row every mebibyte: its end is in the
    // last row, reached by scrolling down and sideways.
    await raw.evaluate(
      (box, [end, widest]) => {
        const root = box.querySelector<HTMLElement>('[data-slot="plain-text"]')!;
        box.scrollTo({
          top: box.scrollHeight,
          left: (root.offsetWidth * end!) / widest! - box.clientWidth / 2,
        });
      },
      [content.length % (1 << 20), 1 << 20],
    );
    await poll(() => raw.evaluate((box) => box.textContent!.includes('"last-entry"]}'))).toBe(true);
  });

  it('re-indents a document of 1 MB, drawing only the text near the view', async () => {
    const page = await openWithEvidence(fhirBundle(1_000_000), { standard: 'FHIR' });
    const raw = page.getByTestId('evidence-raw');
    await poll(() => raw.evaluate((box) => box.textContent!.includes('"resourceType": "Bundle"'))).toBe(true);
    expect(await raw.evaluate((box) => box.textContent!.length)).toBeLessThan(200_000);
    expect(await page.getByRole('note').filter({ hasText: 'shown as it stands' }).count()).toBe(0);
  });

  it.each([
    ['whole in the page', 30_000],
    ['near the view only', 300_000],
  ])(
    'keeps a long line one line with Wrap off, a four-byte character on a cut whole (%s)',
    async (_label, tail) => {
      const first = `${'a'.repeat(8191)}😀${'b'.repeat(tail)}`;
      const content = `${first}\nsecond line`;
      const page = await openWithEvidence(content, { standard: 'FHIR' });
      const text = page.locator('[data-testid="evidence-raw"] [data-slot="plain-text"]');
      await poll(() => text.evaluate((root) => root.textContent!.includes('second line'))).toBe(true);
      // Scrolled sideways to the cut, so that both its sides are drawn.
      await text.evaluate(
        (root, [at, widest]) => {
          root.parentElement!.scrollLeft = ((root as HTMLElement).offsetWidth * at!) / widest!;
        },
        [8000, first.length],
      );
      await poll(() => text.evaluate((root) => root.textContent!.includes('😀'))).toBe(true);
      const shown = await text.evaluate((root) => {
        // Text nodes that split a character in two each show a replacement box.
        const split: string[] = [];
        const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
          const data = (node as Text).data;
          if (/^[\uDC00-\uDFFF]|[\uD800-\uDBFF]$/.test(data)) split.push(data.slice(0, 8));
        }
        return { height: root.getBoundingClientRect().height, text: root.textContent!, split };
      });
      expect(shown.split).toEqual([]);
      expect(shown.height).toBe(40);
      expect(shown.text.startsWith(`${'a'.repeat(8191)}😀bbb`)).toBe(true);
      if (content.length < 256 * 1024) expect(shown.text).toBe(content);
    },
  );

  it('marks the first 1,000 of 50,000 highlights', async () => {
    const highlights = Array.from({ length: 50_000 }, (_, index) => ({
      start: index * 8,
      length: 4,
      label: `Finding ${index + 1}`,
    }));
    const page = await openWithEvidence(fhirBundle(400_000), { standard: 'FHIR', highlights });
    await page
      .getByRole('note')
      .filter({ hasText: '50,000 highlights; the first 1,000 are marked.' })
      .waitFor();
    expect(await page.locator('[data-testid="evidence-raw"] mark').count()).toBeLessThanOrEqual(1_000);
    expect(await page.locator('[data-testid="evidence-raw"] mark').first().getAttribute('title')).toBe(
      'Finding 1',
    );
  });
});

const pressButton = (page: Page, label: string) =>
  page.evaluate(
    (text) => [...document.querySelectorAll('button')].find((button) => button.textContent === text)?.click(),
    label,
  );

// Letters, marks, CJK, flags, emoji with skin tones and joiners, Hangul written as jamo.
const MIXED =
  'ab\u{1F1FA}\u{1F1F8}\u{1F44D}\u{1F3FD}\u1100\u1161\u11A8qe\u0301\u{1F468}\u200D\u{1F469}漢字|^~';

describe('a long line wrapped', () => {
  it.each([
    ['a mebibyte of "|"', '|'.repeat(1 << 20)],
    ['3 MiB of mixed characters', MIXED.repeat(Math.ceil((3 << 20) / MIXED.length))],
  ])('scrolls to the end of %s and stays there, its last characters drawn', async (_label, line) => {
    const tail = 'END-OF-LINE';
    const page = await openWithEvidence(`${HEADER}\r${line}${tail}`);
    await page.getByRole('note').filter({ hasText: 'it is shown as plain text.' }).waitFor();
    await pressButton(page, 'Wrap');
    const raw = page.getByTestId('hl7-raw');
    await poll(() => page.getByRole('button', { name: 'Wrap' }).getAttribute('aria-pressed')).toBe('true');
    await settled(raw);
    await raw.evaluate((box) => box.scrollTo({ top: box.scrollHeight }));
    // The rows near the end are drawn as they come into view; the view must stay at the end.
    const look = () =>
      raw.evaluate((box, end) => {
        const atEnd = box.scrollTop + box.clientHeight >= box.scrollHeight - 2;
        const walker = document.createTreeWalker(box, NodeFilter.SHOW_TEXT);
        let last: Text | null = null;
        for (let node = walker.nextNode(); node; node = walker.nextNode())
          if ((node as Text).data.includes('LINE')) last = node as Text;
        if (!last) return { atEnd, top: box.scrollTop, drawn: false, inView: false };
        const range = document.createRange();
        const at = last.data.lastIndexOf(end.slice(-4));
        range.setStart(last, at);
        range.setEnd(last, at + 4);
        const rect = range.getBoundingClientRect();
        const frame = box.getBoundingClientRect();
        const inView =
          rect.width > 0 &&
          rect.top >= frame.top &&
          rect.bottom <= frame.bottom &&
          rect.left >= frame.left &&
          rect.right <= frame.right;
        return { atEnd, top: box.scrollTop, drawn: box.textContent!.includes(end), inView };
      }, tail);
    await poll(look).toMatchObject({ atEnd: true, drawn: true, inView: true });
    expect((await look()).top).toBeGreaterThan(10_000);
  });
});

// Lines whose characters take no cell, and characters far longer than a row: only a bound
// on a row's length ends their rows.
const MARK = '\u0301';
const ZERO_WIDTH_LINES: [string, string][] = [
  ["256 KiB of 'x', then 'a' and 65,536 marks", `${'x'.repeat(256 * 1024)}a${MARK.repeat(65_536)}`],
  ['one character of a mebibyte', `a${MARK.repeat(1 << 20)}`],
  ["'x' and a mebibyte of zero-width spaces", `x${'\u200B'.repeat(1 << 20)}`],
  ["a mebibyte of 'a', 200 marks and 'b'", `${'a'.repeat(1 << 20)}${MARK.repeat(200)}b`],
];

describe('a line of characters that take no cell, wrapped', () => {
  it.each(ZERO_WIDTH_LINES)(
    'reaches the end of %s and stays there, copies the evidence as it came, and unwraps again',
    async (_label, line) => {
      const content = `${HEADER}\r${line}`;
      const page = await openWithEvidence(content);
      await page.getByRole('note').filter({ hasText: 'it is shown as plain text.' }).waitFor();
      await pressButton(page, 'Wrap');
      const raw = page.getByTestId('hl7-raw');
      await raw.locator('[data-text-row]').first().waitFor();
      // A line that ends in a long run of marks draws that run's end as a count.
      const tail = /[\u0301\u200B]$/.test(content) ? ' marks]' : content.slice(-8).replaceAll(MARK, '');
      // Where the box stands, whether the text drawn in it ends with the line's end, and
      // the longest row drawn.
      const endState = () =>
        raw.evaluate(
          (box, end) => ({
            atEnd: box.scrollTop + box.clientHeight >= box.scrollHeight - 2,
            drawn: (box.querySelector('[data-slot="plain-text"]')?.textContent ?? '').endsWith(end),
            longestRow: Math.max(
              ...[...box.querySelectorAll('[data-text-row]')].map((row) => row.textContent?.length ?? 0),
            ),
          }),
          tail,
        );
      const atTheEnd = { atEnd: true, drawn: true, longestRow: expect.any(Number) };
      await poll(async () => {
        await raw.evaluate((box) => box.scrollTo({ top: box.scrollHeight }));
        return endState();
      }).toEqual(atTheEnd);
      // A second later the view still stands there: no row cut again has moved it.
      await page.waitForTimeout(1000);
      const seen = await endState();
      expect(seen).toEqual(atTheEnd);
      expect(seen.longestRow).toBeLessThanOrEqual(WRAPPED_ROW_UNITS);
      expect(await raw.evaluate((box) => box.scrollTop)).toBeGreaterThan(1_000);

      await expectCopied(page, content);

      // Turned off again at the line's start, the line is back on one line and the page
      // still answers.
      await raw.evaluate((box) => box.scrollTo({ top: 0 }));
      await settled(raw);
      await pressButton(page, 'Wrap');
      await poll(() => page.getByRole('button', { name: 'Wrap' }).getAttribute('aria-pressed')).toBe('false');
      await settled(raw);
      expect(await raw.evaluate((box) => box.querySelectorAll('[data-text-row]').length)).toBe(0);
      expect(await raw.evaluate((box) => box.textContent?.startsWith('MSH|'))).toBe(true);
    },
  );
});

describe('a hostile HL7 message', () => {
  it.each([
    ['a megabyte of separators', `${HEADER}\r${'|'.repeat(1 << 20)}`],
    ['a million segments', `${HEADER}\r${'Z\r'.repeat(1_000_000)}`],
  ])('shows %s as plain text under a note, in both views', async (_label, content) => {
    const page = await openWithEvidence(content);
    await page.getByRole('note').filter({ hasText: 'it is shown as plain text.' }).waitFor();
    expect(await page.getByTestId('hl7-raw').locator('button').count()).toBe(0);
    // Only the text near the view is in the page.
    expect(await page.getByTestId('hl7-raw').evaluate((box) => box.textContent!.length)).toBeLessThan(
      content.length / 2,
    );
    await pressDecoded(page);
    await page.getByText(/shown field by field; it is shown as plain text\.$/).waitFor();
    expect(await page.locator('tr').count()).toBe(0);
  });
});

// Lines that one character of thousands of code points, or a run of invisible ones, makes
// costly to lay out: under the field views' limit, and past it. A visible end follows. No
// lone surrogate here: the clipboard holds UTF-8, which cannot carry one. Each override
// and isolate is closed, among the marks kept: one left open draws the rest of the line,
// its end included, from right to left.
const EVERY_FAMILY = `e${MARK}\u0308\u202E\u202C\u2066\u2069\u200D\u200C\uFE0F\u{1F3FD}\u{E0067}\u1161\u200B\u{1D400}`;
// A line longer than a mebibyte goes on in the next row: these stay one row, with their end.
const ROW_SHORT_OF_A_MEBIBYTE = (1 << 20) - 64;
const LONG_CHARACTER_LINES: [string, string][] = [
  ["'a' and 200,000 marks", `a${MARK.repeat(200_000)}`],
  ["100 KiB of 'x', then 'a' and 65,536 marks", `${'x'.repeat(100 * 1024)}a${MARK.repeat(65_536)}`],
  ['a mebibyte of zero-width spaces', '\u200B'.repeat(ROW_SHORT_OF_A_MEBIBYTE)],
  [
    'a mebibyte mixing every family',
    EVERY_FAMILY.repeat(Math.floor(ROW_SHORT_OF_A_MEBIBYTE / EVERY_FAMILY.length)),
  ],
];

describe('a line holding a character of thousands of marks, unwrapped', () => {
  it.each(LONG_CHARACTER_LINES)(
    'opens %s with the page answering, draws its end where the view scrolls to, and copies it as it came',
    async (_label, line) => {
      const tail = 'END-OF-LINE';
      const content = `${HEADER}\rOBX|1|ST|X||${line}${tail}`;
      const page = await openWithEvidence(content);
      const raw = page.getByTestId('hl7-raw');
      // The page answers, and shows the evidence rather than its loading state.
      await poll(() =>
        page.evaluate(() => document.body.textContent?.includes('Loading evidence') ?? true),
      ).toBe(false);
      await poll(() => raw.evaluate((box) => (box.textContent ?? '').includes('OBX'))).toBe(true);
      // Scrolled to its right end, the line's end is drawn inside the box.
      const look = () =>
        raw.evaluate((box, end) => {
          box.scrollTo({ left: box.scrollWidth, top: box.scrollHeight });
          const walker = document.createTreeWalker(box, NodeFilter.SHOW_TEXT);
          let last: Text | null = null;
          for (let node = walker.nextNode(); node; node = walker.nextNode())
            if ((node as Text).data.includes(end)) last = node as Text;
          if (!last) return { drawn: false, inView: false };
          const range = document.createRange();
          const at = last.data.lastIndexOf(end);
          range.setStart(last, at);
          range.setEnd(last, at + end.length);
          const rect = range.getBoundingClientRect();
          const frame = box.getBoundingClientRect();
          const inView = rect.width > 0 && rect.left >= frame.left && rect.right <= frame.right;
          return { drawn: true, inView };
        }, tail);
      await poll(look).toEqual({ drawn: true, inView: true });

      await expectCopied(page, content);
    },
  );
});

describe("a case's peek whose excerpt holds a character of thousands of marks", () => {
  it.each(LONG_CHARACTER_LINES)('draws %s folded, the page answering', async (_label, line) => {
    const tail = 'END-OF-LINE';
    const page = await suite.open();
    // The header is always in the excerpt, whatever segment the finding names.
    await replaceEvidence(page, `${HEADER}|${line}${tail}`);
    await page.goto(`${suite.server.origin}/alerts`);
    await page.locator('[data-cv-row-id="case-seed-00007"]').click();
    const excerpt = page.locator('[data-peek-layout]');
    await excerpt.waitFor();
    const drawn = await excerpt.evaluate((element) => {
      let run = 0;
      let longest = 0;
      const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode())
        for (const character of (node as Text).data) {
          run = /[\p{M}\p{Cf}\p{Default_Ignorable_Code_Point}\u1160-\u11FF\u{1F3FB}-\u{1F3FF}]/u.test(
            character,
          )
            ? run + 1
            : 0;
          longest = Math.max(longest, run);
        }
      return { longest, text: element.textContent ?? '' };
    });
    expect(drawn.longest).toBeLessThanOrEqual(8);
    expect(drawn.text).toContain(tail);
    expect(drawn.text.startsWith('MSH|')).toBe(true);
  });
});
