'use client';

import type { ReactNode } from 'react';
import type { BridgeCallState, MetricProvenance } from '@/client-core';
import { boundedWords, BridgeTextBlock, Button, displayText } from '@/design-system';
import { PulsingRows } from '../shared/placeholders';

export interface SectionSpec<T> {
  id: string;
  title: string;
  text: string;
  isEmpty: (data: T) => boolean;
  emptyTitle?: string;
  emptyDescription: string;
}

function ProvenanceLines({ entries }: { entries: readonly MetricProvenance[] }) {
  if (entries.length === 0) return null;
  return boundedWords(
    <ul
      aria-label="Provenance"
      className="flex flex-col gap-1 border-t border-border-subtle pt-2 text-desktop-xs text-text-tertiary"
    >
      {entries.map((entry) => (
        <li key={entry.registerRow}>
          <span className="font-mono">
            {entry.registerRow} {entry.metricName} · {entry.store ?? '—'} · {entry.table ?? '—'} · window{' '}
            {entry.window ?? '—'} · per {entry.denominator ?? '—'}
          </span>
          {entry.caveats.map((caveat, index) => (
            <BridgeTextBlock key={index} text={caveat} />
          ))}
        </li>
      ))}
    </ul>,
  );
}

function SectionFrame(props: { id: string; heading: string; text: string; children: ReactNode }) {
  return (
    <section
      aria-labelledby={`network-${props.id}`}
      className="flex flex-col gap-3 rounded-surface border border-border-subtle p-4"
    >
      <header>
        <h2 id={`network-${props.id}`} className="text-desktop-base font-semibold text-text-primary">
          {displayText(props.heading)}
        </h2>
        <p className="text-desktop-sm text-text-secondary">{displayText(props.text)}</p>
      </header>
      {props.children}
    </section>
  );
}

/** One network section: its read's loading, error, empty and content states, then provenance. */
export function NetworkSection<T extends { provenance: MetricProvenance[] }>(props: {
  spec: SectionSpec<T>;
  state: BridgeCallState<T>;
  children: (data: T) => ReactNode;
  /** Controls that stay above every state, such as the leaf select. */
  toolbar?: ReactNode;
}) {
  const { spec, state } = props;
  const names = state.data?.provenance.map((entry) => displayText(entry.metricName)) ?? [];
  const heading = state.data && names.length > 0 ? names.join(' · ') : spec.title;
  let body: ReactNode;
  if (state.loading) body = <PulsingRows />;
  else if (state.error) {
    body = (
      <div role="alert" className="flex flex-col items-start gap-2">
        <p className="text-desktop-sm font-medium text-status-error">{spec.title} could not be read.</p>
        <BridgeTextBlock className="text-desktop-sm text-text-secondary" text={state.error.message} />
        <Button size="sm" variant="secondary" onClick={() => void state.refetch()}>
          Retry
        </Button>
      </div>
    );
  } else if (!state.data) body = null;
  else if (spec.isEmpty(state.data)) {
    body = (
      <div>
        <p className="text-desktop-sm font-medium text-text-primary">
          {spec.emptyTitle ?? 'Nothing recorded yet'}
        </p>
        <p className="text-desktop-sm text-text-secondary">{spec.emptyDescription}</p>
      </div>
    );
  } else {
    body = (
      <>
        {props.children(state.data)}
        <ProvenanceLines entries={state.data.provenance} />
      </>
    );
  }
  return (
    <SectionFrame id={spec.id} heading={heading} text={spec.text}>
      {props.toolbar}
      {body}
    </SectionFrame>
  );
}

/**
 * A section that cannot read until the scope is narrowed, saying what to choose; or, with
 * `failure`, one that cannot read because a read it depends on failed, saying why with a
 * Retry of that read.
 */
export function PromptSection(props: {
  spec: Pick<SectionSpec<unknown>, 'id' | 'title' | 'text'>;
  title: string;
  description: string;
  failure?: { reason: string; onRetry: () => void };
}) {
  const { failure } = props;
  return (
    <SectionFrame id={props.spec.id} heading={props.spec.title} text={props.spec.text}>
      {failure ? (
        <div role="alert" className="flex flex-col items-start gap-2">
          <p className="text-desktop-sm font-medium text-status-error">{props.title}</p>
          <p className="text-desktop-sm text-text-secondary">
            {props.description} {displayText(failure.reason)}
          </p>
          <Button size="sm" variant="secondary" onClick={failure.onRetry}>
            Retry
          </Button>
        </div>
      ) : (
        <div>
          <p className="text-desktop-sm font-medium text-text-primary">{props.title}</p>
          <p className="text-desktop-sm text-text-secondary">{props.description}</p>
        </div>
      )}
    </SectionFrame>
  );
}
