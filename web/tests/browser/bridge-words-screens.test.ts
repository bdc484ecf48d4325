import type { Page } from 'playwright-core';
import { afterEach, describe, expect, it } from 'vitest';
import { defineStandInSuite } from './support/standin-suite';

// A long word without a space or a mark, appended by the stand-in Bridge to the string
// members of a kind of record, reaches each screen that draws them. The page draws every
// text bounded: no text node or tooltip or accessible name carries the word whole, the page
// keeps answering, and what is sent keeps the whole text.

const LENGTH = 256 * 1024;
const WORDS: [string, string][] = [
  ['a word of one letter', 'x'.repeat(LENGTH)],
  ['a word of one CJK ideograph', '\u4e00'.repeat(LENGTH)],
];
// A block draws up to 2,048 units, a label 512; pieces of a long text in a view are shorter.
const TEXT_NODE_BOUND = 2_048;
const ATTRIBUTE_BOUND = 600;

const suite = defineStandInSuite({ NORV_STANDIN_ALERTS_PER_HOUR: '0', NORV_STANDIN_ALERT_CASES: '6' });

afterEach(async () => {
  await suite.bridge.control('DELETE', '/__control/words');
});

async function append(word: string, path: string, members: string[]): Promise<void> {
  await suite.bridge.control('POST', '/__control/words', { path, members, word });
}

/**
 * The longest text node and the longest worded attribute in the page (scripts and styles
 * aside), and where the longest text node is.
 */
function longestDrawn(page: Page): Promise<{ text: number; attribute: number; where: string }> {
  return page.evaluate(() => {
    let text = 0;
    let where = '';
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const parent = node.parentElement;
      if (parent?.tagName === 'SCRIPT' || parent?.tagName === 'STYLE') continue;
      if ((node.nodeValue?.length ?? 0) <= text) continue;
      text = node.nodeValue?.length ?? 0;
      where = `${parent?.tagName ?? ''}.${parent?.className ?? ''} in ${parent?.parentElement?.outerHTML.slice(0, 200) ?? ''}`;
    }
    let attribute = 0;
    for (const element of document.body.querySelectorAll('*')) {
      for (const { name, value } of element.attributes) {
        if (name === 'title' || name === 'alt' || name === 'placeholder' || name.startsWith('aria-')) {
          attribute = Math.max(attribute, value.length);
        }
      }
    }
    return { text, attribute, where };
  });
}

const bodyHas = (page: Page, start: string) =>
  page.waitForFunction((text) => document.body.innerText.includes(text), start, { timeout: 60_000 });

async function firstCaseId(): Promise<string> {
  const answer = (await (await fetch(`${suite.bridge.base}/api/norv/alerts/workbench?limit=5`)).json()) as {
    data: { items: { id: string }[] };
  };
  const id = answer.data.items[0]?.id;
  if (!id) throw new Error('The stand-in holds no case.');
  return id;
}

interface ScreenCase {
  /** Arms the word and opens the screen; answers when the word is drawn. */
  open: (word: string) => Promise<Page>;
}

const SCREENS: [string, ScreenCase][] = [
  [
    "the case's evidence cells",
    {
      open: async (word) => {
        await append(word, '/api/norv/alerts/', ['observed', 'displayLabel', 'authorityLabel', 'label']);
        const page = await suite.open(`/alert?alertId=${encodeURIComponent(await firstCaseId())}`);
        await bodyHas(page, word.slice(0, 8));
        return page;
      },
    },
  ],
  [
    '/drift',
    {
      open: async (word) => {
        await append(word, '/api/norv/commissions/drift', [
          'endpointLabel',
          'owner',
          'contact',
          'summary',
          'priorValue',
          'currentValue',
          'description',
          'scheduleDetail',
          'detail',
        ]);
        const page = await suite.open('/drift');
        await bodyHas(page, `Epic pharmacy orders${word.slice(0, 8)}`);
        return page;
      },
    },
  ],
  [
    '/network',
    {
      open: async (word) => {
        await append(word, '/api/norv/network/', [
          'metricName',
          'denominator',
          'caveats',
          'summary',
          'table',
        ]);
        const page = await suite.open('/network');
        await bodyHas(page, word.slice(0, 8));
        return page;
      },
    },
  ],
  [
    '/silences',
    {
      open: async (word) => {
        await append(word, '/api/norv/silences', ['name', 'reason']);
        const page = await suite.open('/silences');
        await bodyHas(page, `Lab system upgrade${word.slice(0, 8)}`);
        return page;
      },
    },
  ],
  [
    '/evidence',
    {
      open: async (word) => {
        await append(word, '/api/norv/intelligence/impact-reports', [
          'vendor',
          'version',
          'recommendedAction',
        ]);
        await append(word, '/api/norv/healing/audit', ['details', 'actor', 'action']);
        const page = await suite.open('/evidence');
        await bodyHas(page, `Epic${word.slice(0, 8)}`);
        return page;
      },
    },
  ],
  [
    '/review',
    {
      open: async (word) => {
        await append(word, '/api/norv/healing/queue', [
          'deviationDescription',
          'beforePreview',
          'afterPreview',
        ]);
        const page = await suite.open('/review');
        await bodyHas(page, `propose catalog default${word.slice(0, 8)}`);
        return page;
      },
    },
  ],
  [
    '/sources',
    {
      open: async (word) => {
        await append(word, '/api/norv/sources', ['name', 'sourceType']);
        const page = await suite.open('/sources');
        await bodyHas(page, `epic-adt-source${word.slice(0, 8)}`);
        return page;
      },
    },
  ],
  [
    'an assistant reply',
    {
      open: async (word) => {
        const page = await suite.open();
        await page.route('**/api/ai/chat-stream', (route) =>
          route.fulfill({
            status: 200,
            headers: { 'content-type': 'application/x-ndjson', 'access-control-allow-origin': '*' },
            body: `${JSON.stringify({ delta: `Reply ${word} end` })}\n${JSON.stringify({ done: true, tokensUsed: 7 })}\n`,
          }),
        );
        await page.goto(`${suite.server.origin}/settings?tab=about`);
        await page.getByRole('button', { name: /^(Show|Hide) right panel$/ }).waitFor({ timeout: 20_000 });
        const show = page.getByRole('button', { name: 'Show right panel', exact: true });
        if ((await show.count()) > 0) await show.click();
        const field = page.getByRole('textbox', { name: 'Message Brisa' });
        // The pane reads its configuration first; a busy machine can take a while.
        await field.waitFor({ timeout: 45_000 });
        await expect.poll(() => field.isEnabled(), { timeout: 20_000 }).toBe(true);
        await field.fill('How is the ADT feed?');
        await field.press('Enter');
        await bodyHas(page, '7 tokens');
        await bodyHas(page, `Reply ${word.slice(0, 8)}`);
        return page;
      },
    },
  ],
];

describe.each(WORDS)('%s from the Bridge', (_word, word) => {
  it.each(SCREENS)('is drawn bounded on %s, and the page answers', async (_screen, screen) => {
    const page = await screen.open(word);
    const longest = await longestDrawn(page);
    expect(longest.text, longest.where).toBeLessThanOrEqual(TEXT_NODE_BOUND);
    expect(longest.attribute).toBeLessThanOrEqual(ATTRIBUTE_BOUND);
    // The page answers: the palette opens over it.
    await page.keyboard.press('Control+k');
    await page.getByRole('dialog').first().waitFor({ timeout: 30_000 });
  });
});

describe('what is sent', () => {
  it('removes a silence by its whole name, drawn bounded', async () => {
    // A name still short enough to address its window, but whose run of marks is drawn folded.
    const word = `e${'\u0301'.repeat(400)}`;
    await append(word, '/api/norv/silences', ['name']);
    const page = await suite.open('/silences');
    await bodyHas(page, 'Lab system upgrade');
    const remove = page.getByRole('button', { name: /^Remove Lab system upgrade/ });
    expect(((await remove.getAttribute('aria-label')) ?? '').length).toBeLessThan(100);
    const sent = page.waitForRequest((request) => request.method() === 'DELETE');
    await remove.click();
    expect(decodeURIComponent(new URL((await sent).url()).pathname)).toBe(
      `/api/norv/silences/Lab system upgrade${word}`,
    );
  });

  it('opens the whole of a long reply on request', async () => {
    const word = WORDS[1]![1];
    const page = await SCREENS.find(([name]) => name === 'an assistant reply')![1].open(word);
    await page
      .getByRole('button', { name: /^Show all/ })
      .last()
      .click();
    const whole = page.locator('ol[aria-label="Conversation"] [data-slot="plain-text"]').last();
    await whole.waitFor();
    // The view draws the beginning of the whole text, in pieces near the view.
    await expect
      .poll(() => whole.textContent(), { timeout: 30_000 })
      .toContain(`Reply ${word.slice(0, 100)}`);
    expect((await longestDrawn(page)).text).toBeLessThanOrEqual(TEXT_NODE_BOUND);
  });
});

describe('text in other scripts', () => {
  // The page's own fonts hold Latin letters only, and say so. A face that says nothing is
  // taken to hold every character: the engine loaded it to look for a character of another
  // script, and laid the whole page out again after each load.
  it("is drawn without the page's own fonts, which Latin text is drawn with", async () => {
    const page = await suite.open('/settings?tab=about');
    const texts = ['\u4e00\u4e8c\u4e09', 'Здравствуйте', 'مرحبا', 'Καλημέρα', 'Łódź', 'Latin'];
    // For each text, the faces of either family in any weight the engine would load to draw it.
    const faces = await page.evaluate(async (texts) => {
      const found: Record<string, string[]> = {};
      for (const text of texts) {
        const loaded = await Promise.all(
          ['Inter', '"JetBrains Mono"'].flatMap((family) =>
            [100, 200, 300, 400, 500, 600, 700, 800].map((weight) =>
              document.fonts.load(`${weight} 16px ${family}`, text),
            ),
          ),
        );
        found[text] = [...new Set(loaded.flat())].map(
          (face) => `${face.family.replaceAll('"', '')} ${face.weight}`,
        );
      }
      return found;
    }, texts);
    expect(faces).toEqual({
      '\u4e00\u4e8c\u4e09': [],
      Здравствуйте: [],
      مرحبا: [],
      Καλημέρα: [],
      // Of its letters only "ó" is in the Latin files; the rest are drawn by the system's fonts.
      Łódź: ['Inter 100 900', 'JetBrains Mono 100 800'],
      Latin: ['Inter 100 900', 'JetBrains Mono 100 800'],
    });
  });
});
