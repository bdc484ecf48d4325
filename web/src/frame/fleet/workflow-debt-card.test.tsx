import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useNorvSuggestionStore, type AmbientSuggestion } from '@/assistant';
import { kvStore } from '@/client-core';
import { WorkflowDebtCard } from './workflow-debt-card';

const router = vi.hoisted(() => ({ push: vi.fn() }));
vi.mock('next/navigation', () => ({ useRouter: () => router }));

function suggestion(ruleId: string, overrides: Partial<AmbientSuggestion> = {}): AmbientSuggestion {
  const id = `${ruleId}-fp`;
  return {
    id,
    fingerprint: id,
    ruleId,
    tier: 0,
    timeSensitive: false,
    severity: 'info',
    artifacts: [],
    text: `Text of ${ruleId}`,
    citation: { source: `source-${ruleId}`, detail: `detail ${ruleId}` },
    cta: { kind: 'navigate', label: `Open ${ruleId}`, route: `/${ruleId}` },
    ...overrides,
  };
}

const REVIEW = suggestion('norv.L01.review-queue-aging', {
  cta: { kind: 'navigate', label: 'Open review queue', route: '/review' },
});
const ALERTS = suggestion('norv.L02.alerts-unacknowledged-aging', {
  citation: { source: 'norvStore.alerts', detail: '' },
});
const DEVIATION = suggestion('norv.L03.deviation-review-pending-aging', {
  enrichedText: 'A gentler wording',
});

const rows = () => within(screen.getByRole('region', { name: 'Workflow debt' })).getAllByRole('listitem');
const ruleIds = () => useNorvSuggestionStore.getState().visibleSuggestions.map((visible) => visible.ruleId);

beforeEach(() => {
  router.push.mockReset();
  useNorvSuggestionStore.setState({ visibleSuggestions: [] });
  for (const rule of [REVIEW, ALERTS, DEVIATION]) kvStore.remove(`norv:ambient:rule:${rule.ruleId}`);
  kvStore.remove('norv:ambient:seen');
});

describe('WorkflowDebtCard', () => {
  it('renders nothing while no suggestion is visible', () => {
    const { container } = render(<WorkflowDebtCard />);
    expect(container).toBeEmptyDOMElement();
  });

  it('lists the suggestions by rule id under a summary of their non-empty citation details', () => {
    useNorvSuggestionStore.setState({ visibleSuggestions: [DEVIATION, ALERTS, REVIEW] });
    render(<WorkflowDebtCard />);
    const card = screen.getByRole('region', { name: 'Workflow debt' });
    expect(card).toHaveTextContent(
      'detail norv.L01.review-queue-aging · detail norv.L03.deviation-review-pending-aging',
    );
    expect(rows().map((row) => row.querySelector('p')?.textContent)).toEqual([
      'Text of norv.L01.review-queue-aging',
      'Text of norv.L02.alerts-unacknowledged-aging',
      'A gentler wording',
    ]);
    expect(rows()[1]).toHaveTextContent('norvStore.alerts');
  });

  it('marks only reworded rows as reworded', () => {
    useNorvSuggestionStore.setState({ visibleSuggestions: [REVIEW, DEVIATION] });
    render(<WorkflowDebtCard />);
    const [plain, reworded] = rows();
    expect(within(plain!).queryByText('reworded')).not.toBeInTheDocument();
    expect(within(reworded!).getByText('reworded')).toHaveAttribute(
      'title',
      "A model reworded this row; the finding itself is the rule's.",
    );
  });

  it('dismisses a row, remembering it as dismissed', async () => {
    useNorvSuggestionStore.setState({ visibleSuggestions: [REVIEW, ALERTS] });
    render(<WorkflowDebtCard />);
    await userEvent.click(within(rows()[0]!).getByRole('button', { name: 'Dismiss' }));
    expect(ruleIds()).toEqual([ALERTS.ruleId]);
    expect(kvStore.getJSON('norv:ambient:seen')).toHaveProperty([REVIEW.fingerprint]);
    expect(router.push).not.toHaveBeenCalled();
  });

  it('mutes a rule from its row', async () => {
    useNorvSuggestionStore.setState({ visibleSuggestions: [REVIEW, ALERTS] });
    render(<WorkflowDebtCard />);
    await userEvent.click(within(rows()[1]!).getByRole('button', { name: "Don't suggest this" }));
    expect(ruleIds()).toEqual([REVIEW.ruleId]);
    expect(useNorvSuggestionStore.getState().ruleState(ALERTS.ruleId)).toMatchObject({
      state: 'suppressed',
      reason: 'user',
    });
  });

  it('accepts a row through its call to action and goes to its route', async () => {
    useNorvSuggestionStore.setState({ visibleSuggestions: [REVIEW, ALERTS] });
    render(<WorkflowDebtCard />);
    await userEvent.click(screen.getByRole('button', { name: 'Open review queue' }));
    expect(router.push).toHaveBeenCalledExactlyOnceWith('/review');
    expect(ruleIds()).toEqual([ALERTS.ruleId]);
    expect(screen.getAllByRole('listitem')).toHaveLength(1);
  });
});
