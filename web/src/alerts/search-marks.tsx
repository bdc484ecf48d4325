import type { ReactNode } from 'react';
import { displayText } from '@/design-system';

/** Splits a text at every case-insensitive, literal occurrence of a term of 3 or more characters. */
export function markParts(text: string, term: string): { text: string; isMatch: boolean }[] {
  const needle = term.trim().toLowerCase();
  if (needle.length < 3 || text === '') return [{ text, isMatch: false }];
  const haystack = text.toLowerCase();
  const parts: { text: string; isMatch: boolean }[] = [];
  let from = 0;
  for (let at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + needle.length)) {
    if (at > from) parts.push({ text: text.slice(from, at), isMatch: false });
    parts.push({ text: text.slice(at, at + needle.length), isMatch: true });
    from = at + needle.length;
  }
  if (from < text.length) parts.push({ text: text.slice(from), isMatch: false });
  return parts.length > 0 ? parts : [{ text, isMatch: false }];
}

export function Marked({ text, term }: { text: string; term: string }): ReactNode {
  const drawn = displayText(text);
  const parts = markParts(drawn, term);
  if (parts.length === 1 && !parts[0]?.isMatch) return drawn;
  return parts.map((part, index) =>
    part.isMatch ? (
      <mark key={index} className="rounded-[2px] bg-status-warning/30 text-inherit">
        {part.text}
      </mark>
    ) : (
      <span key={index}>{part.text}</span>
    ),
  );
}
