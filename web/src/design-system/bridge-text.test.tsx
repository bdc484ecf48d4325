import { fireEvent, render, screen } from '@testing-library/react';
import type { ReactNode } from 'react';
import { describe, expect, it } from 'vitest';
import { ActivityTimeline } from './activity-timeline';
import { Badge } from './badge';
import { BLOCK_TEXT_LENGTH, BridgeText, BridgeTextBlock, boundedWords } from './bridge-text';
import { DataTable } from './data-table';
import { DISPLAY_TEXT_LENGTH } from './display-text';
import { EmptyState } from './empty-state';
import { KpiStrip } from './kpi-strip';
import { ObjectHeader } from './object-header';
import { PropertyGrid } from './property-grid';
import { ToolHeader, ToolSection } from './tool-screen';

const MIB = 1024 * 1024;
// Words the Bridge may send, drawn by every slot below.
const HOSTILE: [string, string][] = [
  ['1 MiB of one letter, no space', `x${'x'.repeat(MIB)}`],
  ['1 MiB of one CJK ideograph', '\u4e00'.repeat(MIB)],
  ['65,536 marks on one letter', `a${'\u0301'.repeat(65_536)}`],
  ['1 MiB of zero-width spaces', `z${'\u200b'.repeat(MIB)}`],
  ['a lone surrogate in a long word', `${'w'.repeat(600)}\ud83d${'w'.repeat(MIB)}`],
];
const ORDINARY = 'Epic ADT → 東京病院 検査結果 · رسالة مرفوضة · Tiếng Việt 👨‍👩‍👧';

// The longest text node, and the longest tooltip or accessible name, a label may put in
// the page; a block draws up to its own length.
const LABEL_BOUND = DISPLAY_TEXT_LENGTH;

interface Row {
  id: string;
  name: string;
  reason: string;
}

/** Every slot of the kit that draws words, given `text`. */
function everySlot(text: string): ReactNode {
  const row: Row = { id: 'r1', name: text, reason: text };
  return (
    <>
      <p data-testid="label">
        <BridgeText text={text} />
      </p>
      <DataTable<Row>
        data={[row]}
        columns={[
          { key: 'name', header: 'Name' },
          {
            key: 'reason',
            header: 'Reason',
            cell: (value, record) => (
              <span title={String(value)} aria-label={`Reason for ${record.name}`}>
                <Badge>{record.name}</Badge> {String(value)}
              </span>
            ),
          },
        ]}
      />
      <PropertyGrid items={[{ label: 'Vendor', value: <a href="#v">{text}</a> }]} />
      <ObjectHeader title={text} status={<span>{text}</span>} metadata={<span title={text}>{text}</span>} />
      <ActivityTimeline items={[{ id: 'a', actor: text, action: <em>{text}</em>, time: 'now' }]} />
      <ToolHeader title={text} subtitle={text} />
      <ToolSection title={text} description={text} />
      <EmptyState title={text} description={text} cliHint={text} />
      <KpiStrip tiles={[{ id: 'k', label: text, value: text, hint: text }]} />
    </>
  );
}

function longestTextNode(root: Node): number {
  let longest = 0;
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    longest = Math.max(longest, node.nodeValue?.length ?? 0);
  }
  return longest;
}

function longestAttribute(root: Element): number {
  let longest = 0;
  for (const element of [root, ...root.querySelectorAll('*')]) {
    for (const attribute of element.attributes) longest = Math.max(longest, attribute.value.length);
  }
  return longest;
}

describe('the drawing rule for words from the Bridge', () => {
  it.each(HOSTILE)('draws %s bounded in every slot of the kit', (_name, text) => {
    const { container } = render(everySlot(text));
    expect(longestTextNode(container)).toBeLessThanOrEqual(LABEL_BOUND);
    // Attributes a bit over a label: the text and a few words around it.
    expect(longestAttribute(container)).toBeLessThanOrEqual(LABEL_BOUND + 32);
    expect(container.textContent).not.toMatch(/\p{Cs}/u);
  });

  it('draws ordinary words of any script unchanged in every slot', () => {
    const { container } = render(everySlot(ORDINARY));
    expect(screen.getByTestId('label').textContent).toBe(ORDINARY);
    // Every slot draws the words: the label, two cells and a badge, the property, header, timeline...
    expect(container.textContent?.split(ORDINARY).length).toBeGreaterThan(15);
    const titles = [...container.querySelectorAll('[title]')].map((element) => element.getAttribute('title'));
    expect(titles).toContain(ORDINARY);
  });

  it('leaves elements without long words as they are', () => {
    const node = (
      <span title="short">
        <b>plain</b> words
      </span>
    );
    expect(boundedWords(node)).toBe(node);
  });

  it.each(HOSTILE)('draws %s in a block as its beginning, and the whole on request', (_name, text) => {
    const { container } = render(<BridgeTextBlock text={text} />);
    expect(longestTextNode(container)).toBeLessThanOrEqual(BLOCK_TEXT_LENGTH);
    fireEvent.click(screen.getByRole('button', { name: /^Show all/ }));
    // The whole text is in a view that draws it in pieces, only near the view.
    expect(container.querySelector('[data-slot="plain-text"]')).not.toBeNull();
    expect(longestTextNode(container)).toBeLessThanOrEqual(BLOCK_TEXT_LENGTH);
    fireEvent.click(screen.getByRole('button', { name: 'Show less' }));
    expect(container.querySelector('[data-slot="plain-text"]')).toBeNull();
  });

  it('draws an ordinary block whole, line breaks kept, with nothing to show more', () => {
    const text = `${ORDINARY}\nsecond line\n\n${'word '.repeat(300)}`;
    const { container } = render(<BridgeTextBlock text={text} />);
    expect(container.textContent).toBe(text);
    expect(screen.queryByRole('button')).toBeNull();
  });
});
