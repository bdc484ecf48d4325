'use client';

import { memo, useState } from 'react';
import { displayText, LongText } from '@/design-system';
import { grownReplyBlocks, replyBlocks } from './reply-blocks';

/**
 * The longest part of a reply drawn in its blocks, in UTF-16 code units. Ordinary replies
 * are far shorter and are drawn whole; a longer one draws this much and offers the whole
 * text in a scrolling view that keeps only the lines near the view in the page, so that a
 * reply of megabytes (one word without a space among them, say) neither holds the page
 * still nor grows its redraws as it streams.
 */
export const REPLY_DRAWN_LENGTH = 16_384;

// One block of a reply; the same text is not drawn again. Blocks off screen are not laid
// out until they scroll near (content-visibility).
const ReplyBlock = memo(function ReplyBlock({ text }: { text: string }) {
  // Only the runs of marks and invisible characters are kept short: the block is bounded.
  return (
    <span className="block [contain-intrinsic-size:auto_60px] [content-visibility:auto]">
      {displayText(text, { maxLength: Infinity })}
    </span>
  );
});

/** The reply's beginning that is drawn in blocks, never between the halves of a surrogate pair. */
function drawnPart(text: string): string {
  if (text.length <= REPLY_DRAWN_LENGTH) return text;
  const last = text.charCodeAt(REPLY_DRAWN_LENGTH - 1);
  return text.slice(0, last >= 0xd800 && last <= 0xdbff ? REPLY_DRAWN_LENGTH - 1 : REPLY_DRAWN_LENGTH);
}

/**
 * A reply's text, drawn in blocks (see `replyBlocks`), so that a reply streamed in many
 * pieces redraws only the block that grew. A reply longer than `REPLY_DRAWN_LENGTH` says
 * so and offers the whole; nothing is left out without a word.
 */
export function ReplyText({ text }: { text: string }) {
  const drawn = drawnPart(text);
  const isLong = drawn.length < text.length;
  // The blocks of the text last drawn, so that a grown text is cut from its last block on.
  const [cut, setCut] = useState(() => ({ text: drawn, blocks: replyBlocks(drawn) }));
  let current = cut;
  if (cut.text !== drawn) {
    current = { text: drawn, blocks: grownReplyBlocks(cut, drawn) };
    setCut(current);
  }
  const blocks = (
    <div data-slot="reply-text" className="w-full whitespace-pre-wrap [overflow-wrap:anywhere]">
      {current.blocks.map((block, index) => (
        <ReplyBlock key={index} text={block} />
      ))}
    </div>
  );
  return isLong ? <LongText text={text} beginning={blocks} /> : blocks;
}
