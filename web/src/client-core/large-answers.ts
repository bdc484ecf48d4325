import { z } from 'zod';
import { malformedErr, toApiResponse, withPayloadSchema, type BridgeEnvelope } from './bridge-envelope';
import { bridgeDashboardSchema, bridgeInterfaceSchema, mapInterface, mapInterfaceMetrics } from './mappers';
import { distinctRecords, recordId, withRecordList, type RecordList } from './record-list';
import type { InterfaceMetrics, MonitoredInterface } from './records';
import { dashboardDataSchema, type DashboardData } from './monitoring-answers';
import {
  readSeries,
  thinRead,
  type ReadSeries,
  type SeriesPoint,
  type ThinnedSeries,
} from './series-thinning';
import { parseWithSlicedSeries, type PointList } from './sliced-series';

// The answers that may run to megabytes (long series, the interface list), checked as
// they are read, and series thinned for drawing: in the large-answer worker when the page
// can start one, else on the page. Both read them here, so they answer alike.

/** The analytics time series, thinned, with how many points the Bridge sent. */
export type TimeSeriesAnswer = ThinnedSeries;

/** The fleet dashboard as the metrics page reads it: its two series thinned together. */
export type FleetDashboardAnswer = z.input<typeof bridgeDashboardSchema> & {
  /** The points of the volume series as the Bridge sent it. */
  volumePoints: number;
};

/** A template dashboard, each series thinned on its own and carrying its count. */
export type DashboardAnswer = Omit<DashboardData, 'throughputSeries' | 'errorSeries' | 'latencySeries'> & {
  throughputSeries: ThinnedSeries;
  errorSeries: ThinnedSeries;
  latencySeries: ThinnedSeries;
};

export type LargeAnswerKind =
  'time-series' | 'fleet-dashboard' | 'dashboard' | 'interfaces' | 'interface-metrics';

export interface LargeAnswers {
  'time-series': TimeSeriesAnswer;
  'fleet-dashboard': FleetDashboardAnswer;
  dashboard: DashboardAnswer;
  interfaces: MonitoredInterface[];
  'interface-metrics': RecordList<InterfaceMetrics>;
}

const interfaceListSchema = z.array(bridgeInterfaceSchema);

// A long series is checked point by point here rather than through its schema, which would
// copy every point of a million: the answer's shape around the series is still checked by
// the schema, with each series' points left to `readSeries`.
const uncheckedSeries = z.object({ dataPoints: z.array(z.unknown()) });
const dashboardShape = dashboardDataSchema.extend({
  throughputSeries: uncheckedSeries,
  errorSeries: uncheckedSeries,
  latencySeries: uncheckedSeries,
});
const fleetSeries = z
  .object({ dataPoints: z.array(z.unknown()).nullish() })
  .passthrough()
  .nullish();
const fleetDashboardShape = bridgeDashboardSchema.extend({
  throughputSeries: fleetSeries,
  errorSeries: fleetSeries,
});

/** The series' points as the page keeps them, without the members it does not read. */
const bare = (read: ReadSeries<SeriesPoint>): ThinnedSeries => ({
  dataPoints: thinRead(read, [read])[0]!.map(({ bucket, value }) => ({ bucket, value })),
  total: read.points.length,
});

/** How a reader finds the points of a series the parsed body holds. */
type SeriesPoints = (held: readonly unknown[]) => PointList<unknown>;
const asHeld: SeriesPoints = (held) => held;

const SHAPE_MISMATCH = 'payload does not match the expected shape';
const interfaceMetricsSchema = bridgeInterfaceSchema.transform(mapInterfaceMetrics);

type FleetPoint = NonNullable<
  NonNullable<z.input<typeof bridgeDashboardSchema>['throughputSeries']>['dataPoints']
>[number];

/** The fleet dashboard with its two series, read without gaps, thinned together. */
function fleetDashboard(
  data: z.input<typeof bridgeDashboardSchema>,
  volume: ReadSeries<FleetPoint>,
  rate: ReadSeries<FleetPoint>,
): FleetDashboardAnswer {
  const [thinVolume, thinRate] = thinRead(volume, [volume, rate]);
  return {
    ...data,
    throughputSeries: { ...data.throughputSeries, dataPoints: thinVolume! },
    errorSeries: { ...data.errorSeries, dataPoints: thinRate! },
    volumePoints: volume.points.length,
  };
}

/**
 * Checks a parsed body as the answer of `kind` and thins its series, finding each series'
 * points through `pointsOf` (the body's own arrays unless said otherwise).
 */
export function readLargeAnswer<K extends LargeAnswerKind>(
  kind: K,
  body: unknown,
  pointsOf: SeriesPoints = asHeld,
): BridgeEnvelope<LargeAnswers[K]> {
  const answer = (envelope: BridgeEnvelope<unknown>) => envelope as BridgeEnvelope<LargeAnswers[K]>;
  if (kind === 'interfaces') {
    const envelope = toApiResponse(body, interfaceListSchema);
    if (!envelope.success || envelope.data === undefined) return answer(envelope);
    return answer({ success: true, data: distinctRecords(envelope.data.map(mapInterface), recordId) });
  }
  // Checked record by record: one malformed interface is left out of the breakdown and
  // counted, never the reason the whole breakdown disappears.
  if (kind === 'interface-metrics')
    return answer(
      withRecordList(toApiResponse(body), interfaceMetricsSchema, (metrics) => metrics.interfaceId),
    );
  if (kind === 'fleet-dashboard') {
    const envelope = toApiResponse(body, fleetDashboardShape);
    if (!envelope.success || envelope.data === undefined) return answer(envelope);
    const data = envelope.data;
    const volume = readSeries(pointsOf(data.throughputSeries?.dataPoints ?? []), false);
    const rate = readSeries(pointsOf(data.errorSeries?.dataPoints ?? []), false);
    if (!volume || !rate) return answer(malformedErr(SHAPE_MISMATCH));
    return answer({
      success: true,
      data: fleetDashboard(
        data as z.input<typeof bridgeDashboardSchema>,
        volume as ReadSeries<FleetPoint>,
        rate as ReadSeries<FleetPoint>,
      ),
    });
  }
  if (kind === 'time-series') {
    const envelope = withPayloadSchema(toApiResponse(body), uncheckedSeries);
    if (!envelope.success || envelope.data === undefined) return answer(envelope);
    const points = readSeries(pointsOf(envelope.data.dataPoints), true);
    if (!points) return answer(malformedErr(SHAPE_MISMATCH));
    return answer({ success: true, data: bare(points) });
  }
  const envelope = withPayloadSchema(toApiResponse(body), dashboardShape);
  if (!envelope.success || envelope.data === undefined) return answer(envelope);
  const data = envelope.data;
  const series = [data.throughputSeries, data.errorSeries, data.latencySeries].map((entry) =>
    readSeries(pointsOf(entry.dataPoints), true),
  );
  if (series.some((points) => points === null)) return answer(malformedErr(SHAPE_MISMATCH));
  const [throughput, errors, latency] = series as ReadSeries<SeriesPoint>[];
  return answer({
    success: true,
    data: {
      ...data,
      throughputSeries: bare(throughput!),
      errorSeries: bare(errors!),
      latencySeries: bare(latency!),
    },
  });
}

// Where the long series lie in each kind of answer, and the length of text from which they
// are read point by point rather than parsed whole.
const SERIES_PATHS: Partial<Record<LargeAnswerKind, readonly string[]>> = {
  'time-series': ['data.dataPoints'],
  'fleet-dashboard': ['data.throughputSeries.dataPoints', 'data.errorSeries.dataPoints'],
  dashboard: [
    'data.throughputSeries.dataPoints',
    'data.errorSeries.dataPoints',
    'data.latencySeries.dataPoints',
  ],
};
export const SLICED_FROM_CHARACTERS = 1 << 20;

/**
 * Reads an answer's text as the Bridge client does: JSON, then checked and thinned. A long
 * answer has its series read point by point from the text (`parseWithSlicedSeries`), so that
 * a million points are never all held at once; an answer that is not JSON throughout is
 * read whole, to be refused as ever.
 */
export function readLargeAnswerText<K extends LargeAnswerKind>(
  kind: K,
  text: string,
  status: number,
  slicedFrom = SLICED_FROM_CHARACTERS,
): BridgeEnvelope<LargeAnswers[K]> {
  const paths = SERIES_PATHS[kind];
  if (paths && text.length >= slicedFrom) {
    try {
      const sliced = parseWithSlicedSeries(text, paths);
      if (sliced) {
        const read = readLargeAnswer(kind, sliced.body, (held) => sliced.points(held));
        if (read.success && sliced.isAllRead) return read;
      }
    } catch {
      // A point that is not JSON.
    }
    // What is refused is refused as reading it whole refuses it, with the same words.
  }
  let body: unknown;
  try {
    body = JSON.parse(text);
  } catch {
    return malformedErr(`HTTP ${status} body is not JSON`);
  }
  return readLargeAnswer(kind, body);
}
