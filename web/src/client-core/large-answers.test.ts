import { describe, expect, it } from 'vitest';
import { readLargeAnswerText } from './large-answers';

const MINUTE = 60_000;
const points = (count: number, extra: (index: number) => object = () => ({})) =>
  Array.from({ length: count }, (_, index) => ({
    bucket: new Date(Date.UTC(2026, 0, 1) + index * MINUTE).toISOString(),
    value: index === 31_337 ? 5_000 : index % 10,
    ...extra(index),
  }));
const answer = (data: unknown) => JSON.stringify({ success: true, data });

describe('reading an answer that may run to megabytes', () => {
  it('thins a wide query answer, keeps only the members drawn and says how many points came', () => {
    const wide = points(50_000, (index) => ({ note: `extra ${index}`, other: index }));
    const read = readLargeAnswerText(
      'time-series',
      answer({ metric: 'messages_total', dataPoints: wide }),
      200,
    );
    expect(read.success).toBe(true);
    expect(read.data!.total).toBe(50_000);
    expect(read.data!.dataPoints.length).toBeLessThan(10_000);
    expect(read.data!.dataPoints.some((point) => point.value === 5_000)).toBe(true);
    expect(Object.keys(read.data!.dataPoints[0]!)).toEqual(['bucket', 'value']);
  });

  it("thins the fleet dashboard's two series alike and counts the volume's points", () => {
    const read = readLargeAnswerText(
      'fleet-dashboard',
      answer({
        summary: { avgProcessingMs: 4 },
        throughputSeries: { dataPoints: points(40_000) },
        errorSeries: { dataPoints: points(40_000) },
      }),
      200,
    );
    expect(read.data!.volumePoints).toBe(40_000);
    const buckets = (series?: { dataPoints?: { bucket: string }[] | null } | null) =>
      series?.dataPoints?.map((point) => point.bucket);
    expect(buckets(read.data!.throughputSeries)).toEqual(buckets(read.data!.errorSeries));
  });

  it.each([
    ['a point whose value is text', 'time-series', answer({ dataPoints: [{ bucket: 'T1', value: '4' }] })],
    ['a point without a bucket', 'time-series', answer({ dataPoints: [{ value: 4 }] })],
    [
      'a gap in the fleet volume',
      'fleet-dashboard',
      answer({
        summary: { avgProcessingMs: 1 },
        throughputSeries: { dataPoints: [{ bucket: 'T', value: null }] },
      }),
    ],
    ['a body that is not JSON', 'time-series', '{"success": tru'],
  ] as const)('refuses %s as the Bridge client does', (_, kind, text) => {
    const read = readLargeAnswerText(kind, text, 200);
    expect(read.success).toBe(false);
    expect(read.error?.code).toBe('MALFORMED_RESPONSE');
  });
});
