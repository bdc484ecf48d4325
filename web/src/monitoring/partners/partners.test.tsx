import { render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { ok, refused, stubBridge, type RouteAnswer } from '../fixtures/bridge-stub';
import { PartnerDetailRoute } from '../partner-detail-route';
import { healthVariant, PartnerList } from './partner-list';

// Typing and opening menus through Testing Library is slow on a busy machine.
vi.setConfig({ testTimeout: 20_000 });

vi.mock('@/frame', () => ({ useDetailRouteId: () => 'acme lab' }));

const SCORECARD = {
  partnerName: 'Acme Reference Lab',
  aggregate: { interfaceCount: 2 },
  interfaces: [
    { interfaceName: 'acme-oru', messagesTotal: 900, messagesFailed: 9, errorRate: 1, slaCompliant: true },
    { interfaceName: 'acme-orm', messagesTotal: 10, messagesFailed: 5, errorRate: 50, slaCompliant: null },
  ],
};
const METRICS = { totalMessages: 910, totalErrors: 14, totalSuccesses: 896, errorRate: 1.5384 };

describe('partners', () => {
  it.each([
    ['Critical', 'danger'],
    ['HEALTHY', 'success'],
    ['degraded', 'warning'],
    ['paused', 'neutral'],
    [undefined, 'neutral'],
  ])('a health of %s gets the %s badge', (status, variant) => {
    expect(healthVariant(status)).toBe(variant);
  });

  it('lists partners with a link to each scorecard', async () => {
    stubBridge({
      'GET /api/norv/partners': () =>
        ok([
          {
            id: 'acme lab',
            name: 'Acme',
            autoDetected: true,
            healthStatus: 'Critical',
            errorRate: 3.333,
            totalMessages: 12000,
          },
          // One partner without a name is left out with a note, not the reason for an error.
          { id: 'broken', autoDetected: false, healthStatus: 'Healthy', errorRate: 0, totalMessages: 1 },
        ]),
    });
    render(<PartnerList />);
    expect(await screen.findByRole('link', { name: 'Acme' })).toHaveAttribute('href', '/partners/acme%20lab');
    expect(screen.getByText('auto-detected')).toBeInTheDocument();
    expect(screen.getByText('3.33%')).toBeInTheDocument();
    expect(screen.getByText('1 partner could not be read and is left out.')).toBeInTheDocument();
    expect(screen.queryByText('broken')).toBeNull();
    expect(screen.getByText('12,000')).toBeInTheDocument();
  });

  it('shows the partner registry error with Retry', async () => {
    // An answer that is not a list at all is still refused as a whole.
    stubBridge({ 'GET /api/norv/partners': () => ({ data: { id: 7 } }) });
    render(<PartnerList />);
    expect(await screen.findByText('Partner registry unavailable')).toBeInTheDocument();
    expect(screen.getByText(/unexpected response/)).toBeInTheDocument();
  });

  const cases: [string, () => RouteAnswer, () => RouteAnswer, string[]][] = [
    [
      'both reads',
      () => ok(METRICS),
      () => ok(SCORECARD),
      ['Acme Reference Lab', '910', '1.54%', 'Interfaces (2)', 'Compliant'],
    ],
    [
      'a failed metrics read',
      () => refused('metrics down'),
      () => ok(SCORECARD),
      ['Interfaces (2)', 'acme-orm'],
    ],
    [
      'both failing',
      () => refused('metrics down'),
      () => refused('scorecard down'),
      ['Partner metrics unavailable', 'metrics down'],
    ],
    [
      'a failure and an empty scorecard',
      () => refused('metrics down'),
      () => ok({ partnerName: 'Acme', interfaces: [] }),
      ['Partner metrics unavailable', 'metrics down'],
    ],
    [
      'no traffic',
      () => ok({ ...METRICS, totalMessages: 0 }),
      () => ok({ partnerName: 'Acme', interfaces: [] }),
      ['No traffic yet'],
    ],
  ];

  it.each(cases)('a scorecard with %s', async (_, metrics, scorecard, texts) => {
    const stub = stubBridge({
      'GET /api/norv/partners/acme%20lab/metrics': metrics,
      'GET /api/norv/partners/acme%20lab/scorecard': scorecard,
    });
    render(<PartnerDetailRoute />);
    for (const text of texts) expect(await screen.findByText(text)).toBeInTheDocument();
    expect(screen.queryByText(/NaN|undefined/)).toBeNull();
    expect(stub.requests.every((r) => !r.url.includes('sinceHours'))).toBe(true);
  });
});
