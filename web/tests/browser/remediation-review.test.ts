import { beforeAll, describe, expect, it } from 'vitest';
import { defineStandInSuite } from './support/standin-suite';

// The remediation review's figures and its outcomes ring, in Chromium against the
// stand-in Bridge with an audit trail and review queue set by each case.

const suite = defineStandInSuite({ NORV_STANDIN_ALERTS_PER_HOUR: '0', NORV_STANDIN_TICK_MS: '0' });

let defaultQueue: Record<string, unknown>[];

beforeAll(async () => {
  defaultQueue = (await suite.bridge.control('GET', '/api/norv/healing/queue')) as Record<string, unknown>[];
});

function auditRecord(index: number, action: 'Approved' | 'Rejected') {
  return {
    id: `audit-t${index}`,
    timestamp: new Date(Date.now() - (index + 1) * 3_600_000).toISOString(),
    action,
    ruleId: `rule-t${index}`,
    actor: 'operator@example.org',
    details: `${action} in the test trail`,
    interfaceId: 'epic-adt',
  };
}

/** The angle, in degrees, that one ring sector spans, read from its outer arc. */
function sectorDegrees(d: string, outerRadius: number): number {
  // "M x0,y0 A rx,ry,rotation,large-arc,sweep,x1,y1 L ...": the outer arc comes first.
  const numbers = (d.match(/-?\d+(?:\.\d+)?(?:e-?\d+)?/g) ?? []).map(Number);
  if (!d.trimStart().startsWith('M') || numbers.length < 9) throw new Error(`Unreadable sector path: ${d}`);
  const [x0, y0, , , , large, , x1, y1] = numbers as [
    number,
    number,
    number,
    number,
    number,
    number,
    number,
    number,
    number,
  ];
  const chord = Math.hypot(x1 - x0, y1 - y0);
  const small = (2 * Math.asin(Math.min(1, chord / (2 * outerRadius))) * 180) / Math.PI;
  return large === 1 ? 360 - small : small;
}

describe('the remediation review', () => {
  // Pending and rejected slices are drawn at their counts; the approved slice at its
  // count, or at 1 when there is none, while its figures always report the real count.
  it.each([
    { name: 'one approved, one rejected, two pending', approved: 1, rejected: 1, pending: 2 },
    { name: 'none approved, one rejected, two pending', approved: 0, rejected: 1, pending: 2 },
    { name: 'one approved, none rejected, one pending', approved: 1, rejected: 0, pending: 1 },
  ])('draws the outcomes with $name', async (c) => {
    const audit = [
      ...Array.from({ length: c.approved }, (_, index) => auditRecord(index, 'Approved')),
      ...Array.from({ length: c.rejected }, (_, index) => auditRecord(10 + index, 'Rejected')),
    ];
    expect(defaultQueue.length).toBeGreaterThanOrEqual(c.pending);
    await suite.bridge.control('POST', '/__control/remediation', {
      audit,
      reviewQueue: defaultQueue.slice(0, c.pending),
    });

    const page = await suite.open('/healing');
    const card = (label: string) => page.locator('[data-slot="metric-card"]', { hasText: label });
    await expect
      .poll(() => card('Rules Applied').textContent(), { timeout: 20_000 })
      .toBe(`Rules Applied${c.approved}`);
    await expect.poll(() => card('Pending Reviews').textContent()).toBe(`Pending Reviews${c.pending}`);

    const ring = page.getByRole('img', { name: 'Review outcomes' });
    await expect
      .poll(() => ring.locator('.recharts-legend-item-text').allTextContents(), { timeout: 20_000 })
      .toEqual([`Approved (${c.approved})`, `Pending (${c.pending})`, `Rejected (${c.rejected})`]);

    // Sectors of zero size draw nothing; the approved one always draws, first.
    const drawn = { approved: Math.max(c.approved, 1), pending: c.pending, rejected: c.rejected };
    const sizes = [drawn.approved, drawn.pending, drawn.rejected].filter((size) => size > 0);
    const paths = ring.locator('.recharts-pie-sector path');
    await expect.poll(() => paths.count()).toBe(sizes.length);
    const degrees = (await paths.evaluateAll((list) => list.map((path) => path.getAttribute('d') ?? ''))).map(
      (d) => sectorDegrees(d, 90),
    );
    const unit = degrees[0]! / drawn.approved;
    sizes.forEach((size, index) => expect(degrees[index]! / unit).toBeCloseTo(size, 1));
  });
});
