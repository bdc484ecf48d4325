'use client';

import { cloneElement, isValidElement, useState, type ReactElement, type ReactNode } from 'react';
import { displayText, DISPLAY_TEXT_LENGTH } from './display-text';
import { cn } from './lib/cn';
import { PlainTextView } from './plain-text-view';

/**
 * How the console draws words that came from the Bridge: names, titles, reasons, details,
 * replies. Whatever their length or make-up, what reaches the page is bounded, so that no
 * one word (a megabyte without a space, a megabyte of one ideograph, a letter carrying
 * thousands of marks) holds the page still while it is laid out:
 * - a label (a name, a cell, a heading, a chip, an attribute) is cut to
 *   `DISPLAY_TEXT_LENGTH` units ending in "…" (`displayText`, `BridgeText`);
 * - a text meant to be read whole (a description, a reason, a reply) shows its first
 *   `BLOCK_TEXT_LENGTH` units and offers the rest in a scrolling view that draws only what
 *   is near the view (`BridgeTextBlock`);
 * - a design-system slot that takes a node (a table cell, a property, a header, a badge,
 *   a tooltip) bounds every string in it and the tooltips and accessible names of the
 *   elements it holds (`boundedWords`); a screen's component that draws records returns
 *   its markup through it as well.
 * Only what is drawn changes: records, Copy, what is sent and what is exported keep the
 * whole text.
 */

/** The longest text a block draws before the rest is offered on request, in UTF-16 code units. */
export const BLOCK_TEXT_LENGTH = 2048;

export interface BridgeTextProps {
  text: string | null | undefined;
  /** The longest text drawn, in UTF-16 code units; default `DISPLAY_TEXT_LENGTH`. */
  maxLength?: number;
}

/** A label from the Bridge, bounded: a drop-in for `{record.name}`. */
export function BridgeText({ text, maxLength = DISPLAY_TEXT_LENGTH }: BridgeTextProps) {
  return text ? displayText(text, { maxLength }) : null;
}

// The attributes that are read out or shown as tooltips, and so carry words as well.
const WORDED_PROPS = [
  'title',
  'aria-label',
  'aria-description',
  'aria-valuetext',
  'alt',
  'placeholder',
] as const;
// How deep into a node's elements strings are looked for: a screen's own markup nests a
// few dozen at most; what its components draw is theirs to bound.
const BOUNDED_DEPTH = 64;

function boundedAt(node: ReactNode, depth: number): ReactNode {
  if (typeof node === 'string') return displayText(node);
  if (Array.isArray(node)) {
    let isChanged = false;
    const bounded = node.map((child: ReactNode) => {
      const each = boundedAt(child, depth);
      if (each !== child) isChanged = true;
      return each;
    });
    return isChanged ? bounded : node;
  }
  if (!isValidElement(node) || depth >= BOUNDED_DEPTH) return node;
  const element = node as ReactElement<Record<string, unknown>>;
  const props = element.props;
  const changes: Record<string, unknown> = {};
  for (const key of WORDED_PROPS) {
    const value = props[key];
    if (typeof value !== 'string') continue;
    const drawn = displayText(value);
    if (drawn !== value) changes[key] = drawn;
  }
  const children = props.children as ReactNode;
  const boundedChildren = children === undefined ? children : boundedAt(children, depth + 1);
  const isChildrenChanged = boundedChildren !== children;
  if (!isChildrenChanged && Object.keys(changes).length === 0) return node;
  // Children go back as arguments, so a list of them keeps needing no keys.
  if (!isChildrenChanged) return cloneElement(element, changes);
  return Array.isArray(boundedChildren)
    ? cloneElement(element, changes, ...(boundedChildren as ReactNode[]))
    : cloneElement(element, changes, boundedChildren);
}

/**
 * `node` with every string in it drawn bounded, and the tooltips and accessible names of
 * its elements too. Elements are changed only where a text is, so ordinary content comes
 * back as it was.
 */
export function boundedWords(node: ReactNode): ReactNode {
  return boundedAt(node, 0);
}

export interface BridgeTextBlockProps {
  text: string;
  /** The longest text drawn before "Show all"; default `BLOCK_TEXT_LENGTH`. */
  maxLength?: number;
  className?: string;
  /** Line height of the whole text's view, in pixels. */
  lineHeight?: number;
}

/**
 * A text from the Bridge meant to be read whole, keeping its line breaks. A long one shows
 * its beginning and "Show all", which opens the whole text in a scrolling view that keeps
 * only the lines near the view in the page.
 */
export function BridgeTextBlock({
  text,
  maxLength = BLOCK_TEXT_LENGTH,
  className,
  lineHeight,
}: BridgeTextBlockProps) {
  const blockClass = cn('whitespace-pre-wrap [overflow-wrap:anywhere]', className);
  if (text.length <= maxLength) {
    return <div className={blockClass}>{displayText(text, { maxLength: Infinity })}</div>;
  }
  return (
    <LongText
      text={text}
      lineHeight={lineHeight}
      beginning={<div className={cn(blockClass, 'w-full')}>{displayText(text, { maxLength })}</div>}
    />
  );
}

export interface LongTextProps {
  /** The whole text. */
  text: string;
  /** What is drawn of the text until the whole is asked for. */
  beginning: ReactNode;
  /** Line height of the whole text's view, in pixels. */
  lineHeight?: number;
}

/**
 * A long text's beginning, drawn as its caller draws it, and "Show all N characters",
 * which opens the whole text in a scrolling view that keeps only the lines near the view
 * in the page.
 */
export function LongText({ text, beginning, lineHeight }: LongTextProps) {
  const [isWhole, setIsWhole] = useState(false);
  return (
    <div data-slot="bridge-text-block" className="flex min-w-0 flex-col items-start gap-1">
      {isWhole ? (
        <div className="max-h-96 w-full overflow-auto rounded-data border border-border-subtle p-2 text-desktop-xs">
          <PlainTextView text={text} isWrapped lineHeight={lineHeight} />
        </div>
      ) : (
        beginning
      )}
      <button
        type="button"
        className="text-desktop-xs text-accent-current hover:underline"
        aria-expanded={isWhole}
        onClick={() => setIsWhole(!isWhole)}
      >
        {isWhole ? 'Show less' : `Show all ${text.length.toLocaleString('en-US')} characters`}
      </button>
    </div>
  );
}
