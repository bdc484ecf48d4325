import { describe, expect, it } from 'vitest';
import { readLargeAnswerText, type LargeAnswerKind } from './large-answers';
import { parseWithSlicedSeries } from './sliced-series';

const MINUTE = 60_000;
const bucket = (index: number) => new Date(Date.UTC(2026, 0, 1) + index * MINUTE).toISOString();
const points = (count: number, extra: (index: number) => object = () => ({})) =>
  Array.from({ length: count }, (_, index) => ({
    bucket: bucket(index),
    value: index % 97 === 0 ? 900 + index : index % 10,
    ...extra(index),
  }));
const answer = (data: unknown, space?: number) => JSON.stringify({ success: true, data }, null, space);
const series = (count: number) => ({ dataPoints: points(count) });

// Texts that a scan for the series could misread: what the page makes of each read point by
// point must be what it makes of it parsed whole, refusals included.
const TEXTS: [string, LargeAnswerKind, string][] = [
  ['a long series, thinned', 'time-series', answer({ metric: 'm', dataPoints: points(20_000) })],
  ['a long series written with blanks and line breaks', 'time-series', answer(series(9_000), 2)],
  [
    'texts holding brackets, commas, quotes and backslashes',
    'time-series',
    answer({
      dataPoints: points(50, (index) => ({
        note: `a],[{"b":\\"${index}\\\\`,
        nested: [[1, [2]], { x: '}]' }],
      })),
    }),
  ],
  [
    'letters beyond one byte and a pair of surrogates',
    'time-series',
    answer({ dataPoints: points(30, () => ({ note: '\u4e00\u{1f600}é' })) }),
  ],
  ['no points', 'time-series', '{"success":true,"data":{"dataPoints":[]}}'],
  ['no points, with blanks', 'time-series', '{"success":true,"data":{"dataPoints":[ \n ]}}'],
  [
    'a gap where gaps are allowed',
    'time-series',
    answer({ dataPoints: [{ bucket: bucket(0), value: null }] }),
  ],
  [
    'a series named elsewhere, left whole',
    'time-series',
    answer({ dataPoints: points(10), meta: { dataPoints: [1, 2, 3] } }),
  ],
  [
    'the member named twice, the last kept',
    'time-series',
    `{"success":true,"data":{"dataPoints":${JSON.stringify(points(5))},"dataPoints":${JSON.stringify(points(7))}}}`,
  ],
  [
    'the member named twice, the first not JSON',
    'time-series',
    `{"success":true,"data":{"dataPoints":[1,,2],"dataPoints":${JSON.stringify(points(7))}}}`,
  ],
  [
    'the member written with an escape',
    'time-series',
    `{"success":true,"data":{"data\\u0050oints":${JSON.stringify(points(12))}}}`,
  ],
  [
    "a text of the answer's own shaped like the key of a series",
    'time-series',
    answer({ dataPoints: ['\u0000series:abc:0'] }),
  ],
  [
    'an element left empty',
    'time-series',
    '{"success":true,"data":{"dataPoints":[{"bucket":"T","value":1},,]}}',
  ],
  [
    'a comma after the last element',
    'time-series',
    '{"success":true,"data":{"dataPoints":[{"bucket":"T","value":1},]}}',
  ],
  [
    'an element that is not JSON',
    'time-series',
    '{"success":true,"data":{"dataPoints":[{"bucket":"T","value":1} x]}}',
  ],
  [
    'a point of the wrong shape before one that is not JSON',
    'time-series',
    '{"success":true,"data":{"dataPoints":[{"bucket":1,"value":1},{"bucket":}]}}',
  ],
  ['a text that ends inside the series', 'time-series', answer(series(100)).slice(0, 2_000)],
  ['the series as a text', 'time-series', answer({ dataPoints: 'many' })],
  ['a point whose value is text', 'time-series', answer({ dataPoints: [{ bucket: 'T', value: '4' }] })],
  ['a refusal', 'time-series', JSON.stringify({ success: false, error: { code: 'X', message: 'no' } })],
  [
    "the fleet dashboard's two series",
    'fleet-dashboard',
    answer({
      summary: { avgProcessingMs: 4 },
      throughputSeries: series(30_000),
      errorSeries: series(30_000),
    }),
  ],
  [
    'a gap in the fleet volume',
    'fleet-dashboard',
    answer({
      summary: { avgProcessingMs: 4 },
      throughputSeries: { dataPoints: [{ bucket: 'T', value: null }] },
    }),
  ],
];

describe('reading series point by point from the text', () => {
  it.each(TEXTS)('reads %s as parsing it whole does', (_, kind, text) => {
    const whole = readLargeAnswerText(kind, text, 200, Number.POSITIVE_INFINITY);
    expect(readLargeAnswerText(kind, text, 200, 0)).toEqual(whole);
  });

  it('leaves each series in the text, to be read point by point', () => {
    const text = answer({
      throughputSeries: series(3),
      errorSeries: { dataPoints: [] },
      latencySeries: { dataPoints: [{ bucket: 'T', value: 1 }] },
      other: { dataPoints: [4] },
    });
    const sliced = parseWithSlicedSeries(text, [
      'data.throughputSeries.dataPoints',
      'data.errorSeries.dataPoints',
      'data.latencySeries.dataPoints',
    ])!;
    const data = (sliced.body as { data: Record<string, { dataPoints: unknown[] }> }).data;
    const throughput = sliced.points(data.throughputSeries!.dataPoints);
    expect(data.throughputSeries!.dataPoints).toHaveLength(1);
    expect(throughput.length).toBe(3);
    expect(throughput.at(2)).toEqual(points(3)[2]);
    expect(sliced.isAllRead).toBe(false);
    expect(sliced.points(data.errorSeries!.dataPoints).length).toBe(0);
    expect(sliced.points(data.latencySeries!.dataPoints).at(0)).toEqual({ bucket: 'T', value: 1 });
    expect(sliced.isAllRead).toBe(true);
    expect(data.other!.dataPoints).toEqual([4]);
  });
});
