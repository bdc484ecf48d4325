'use client';

import { memo, useState } from 'react';
import { displayText } from '@/design-system';
import { grownReplyBlocks, replyBlocks } from './reply-blocks';

// One block of a reply; the same text is not drawn again. Blocks off screen are not laid
// out until they scroll near (content-visibility).
const ReplyBlock = memo(function ReplyBlock({ text }: { text: string }) {
  // A reply may be long, so only its runs of marks and invisible characters are kept short.
  return (
    <span className="block [contain-intrinsic-size:auto_60px] [content-visibility:auto]">
      {displayText(text, { maxLength: Infinity })}
    </span>
  );
});

/**
 * A reply's text, drawn in blocks (see `replyBlocks`), so that a reply streamed in many
 * pieces redraws only the block that grew. The whole text is drawn; nothing is left out.
 */
export function ReplyText({ text }: { text: string }) {
  // The blocks of the text last drawn, so that a grown text is cut from its last block on.
  const [cut, setCut] = useState(() => ({ text, blocks: replyBlocks(text) }));
  let current = cut;
  if (cut.text !== text) {
    current = { text, blocks: grownReplyBlocks(cut, text) };
    setCut(current);
  }
  return (
    <div className="whitespace-pre-wrap" data-slot="reply-text">
      {current.blocks.map((block, index) => (
        <ReplyBlock key={index} text={block} />
      ))}
    </div>
  );
}
