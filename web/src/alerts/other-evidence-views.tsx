import type { ReactNode } from 'react';
import { cn } from '@/design-system';
import type { EvidenceHighlight } from './alert-case-records';
import { decodedRows, prettyContent, validHighlights } from './hl7-evidence';

const MARK = 'rounded-[2px] bg-status-warning/30 text-inherit';

function withHighlights(content: string, highlights: readonly EvidenceHighlight[]): ReactNode[] {
  const parts: ReactNode[] = [];
  let at = 0;
  for (const highlight of validHighlights(content, highlights)) {
    if (highlight.start > at) parts.push(content.slice(at, highlight.start));
    parts.push(
      <mark key={highlight.start} title={highlight.label} className={MARK}>
        {content.slice(highlight.start, highlight.start + highlight.length)}
      </mark>,
    );
    at = highlight.start + highlight.length;
  }
  parts.push(content.slice(at));
  return parts;
}

function withObserved(text: string, observed: string | undefined): ReactNode[] {
  const at = observed ? text.indexOf(observed) : -1;
  if (!observed || at < 0) return [text];
  return [
    text.slice(0, at),
    <mark key="observed" className={MARK}>
      {observed}
    </mark>,
    text.slice(at + observed.length),
  ];
}

export interface OtherRawViewProps {
  content: string;
  highlights: readonly EvidenceHighlight[];
  observed: string | undefined;
  isWrapped: boolean;
}

/** A document that is not HL7: its highlights, or else indented JSON with the observed value marked. */
export function OtherRawView({ content, highlights, observed, isWrapped }: OtherRawViewProps) {
  const body =
    highlights.length > 0
      ? withHighlights(content, highlights)
      : withObserved(prettyContent(content), observed);
  return (
    <div>
      <p className="border-b border-border-subtle px-3 py-1 text-desktop-xs text-text-tertiary">
        Raw message or document
      </p>
      <pre
        className={cn(
          'max-h-[360px] overflow-auto p-3 font-mono text-[12px] leading-5',
          isWrapped ? 'break-all whitespace-pre-wrap' : 'whitespace-pre',
        )}
      >
        {body}
      </pre>
    </div>
  );
}

export function DecodedView({ content, locatorPath }: { content: string; locatorPath: string | undefined }) {
  const rows = decodedRows(content, locatorPath);
  if (rows.length === 0) {
    return (
      <p className="p-3 text-desktop-sm text-text-secondary">This content has no HL7 fields to decode.</p>
    );
  }
  return (
    <table className="w-full text-desktop-xs">
      <thead className="text-left text-text-tertiary">
        <tr>
          <th className="px-3 py-1 font-medium">Field</th>
          <th className="px-3 py-1 font-medium">Name</th>
          <th className="px-3 py-1 font-medium">Value</th>
        </tr>
      </thead>
      <tbody>
        {rows.map((row) => (
          <tr
            key={row.key}
            data-decoded-marked={row.isMarked || undefined}
            className={cn(
              'border-t border-border-subtle',
              row.isMarked && 'bg-status-error/10 font-semibold',
            )}
          >
            <td className="px-3 py-1 font-mono">{row.path}</td>
            <td className="px-3 py-1" title={row.description}>
              {row.name}
            </td>
            <td className="px-3 py-1 font-mono break-all">{row.value}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
