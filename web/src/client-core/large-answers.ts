import { z } from 'zod';
import { malformedErr, toApiResponse, withPayloadSchema, type BridgeEnvelope } from './bridge-envelope';
import { bridgeDashboardSchema, bridgeInterfaceSchema, mapInterface, mapInterfaceMetrics } from './mappers';
import { distinctRecords, recordId, withRecordList, type RecordList } from './record-list';
import type { InterfaceMetrics, MonitoredInterface } from './records';
import { dashboardDataSchema, type DashboardData } from './monitoring-answers';
import { thinnedTogether, thinSeries, type SeriesPoint, type ThinnedSeries } from './series-thinning';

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
// the schema, with each series' points left to `pointsOf`.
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

/**
 * The points of a series when each has a text `bucket` and a number `value` (or, with
 * `allowsGap`, null), as the answer's schema asks; else null. The points are the answer's
 * own, extra members and all: only those kept for drawing are copied (`bare`).
 */
function pointsOf(points: readonly unknown[], allowsGap: boolean): SeriesPoint[] | null {
  for (const point of points) {
    if (typeof point !== 'object' || point === null) return null;
    const { bucket, value } = point as { bucket?: unknown; value?: unknown };
    if (typeof bucket !== 'string') return null;
    const isNumber = typeof value === 'number' && Number.isFinite(value);
    if (!isNumber && !(allowsGap && value === null)) return null;
  }
  return points as SeriesPoint[];
}

/** The series' points as the page keeps them, without the members it does not read. */
const bare = (series: ThinnedSeries): ThinnedSeries => ({
  dataPoints: series.dataPoints.map(({ bucket, value }) => ({ bucket, value })),
  total: series.total,
});

const SHAPE_MISMATCH = 'payload does not match the expected shape';
const interfaceMetricsSchema = bridgeInterfaceSchema.transform(mapInterfaceMetrics);

function fleetDashboard(data: z.input<typeof bridgeDashboardSchema>): FleetDashboardAnswer {
  const volume = data.throughputSeries?.dataPoints ?? [];
  const rate = data.errorSeries?.dataPoints ?? [];
  const [thinVolume, thinRate] = thinnedTogether(volume, [volume, rate]);
  return {
    ...data,
    throughputSeries: { ...data.throughputSeries, dataPoints: thinVolume! },
    errorSeries: { ...data.errorSeries, dataPoints: thinRate! },
    volumePoints: volume.length,
  };
}

/** Checks a parsed body as the answer of `kind` and thins its series. */
export function readLargeAnswer<K extends LargeAnswerKind>(
  kind: K,
  body: unknown,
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
    const volume = pointsOf(data.throughputSeries?.dataPoints ?? [], false);
    const rate = pointsOf(data.errorSeries?.dataPoints ?? [], false);
    if (!volume || !rate) return answer(malformedErr(SHAPE_MISMATCH));
    return answer({ success: true, data: fleetDashboard(data as z.input<typeof bridgeDashboardSchema>) });
  }
  if (kind === 'time-series') {
    const envelope = withPayloadSchema(toApiResponse(body), uncheckedSeries);
    if (!envelope.success || envelope.data === undefined) return answer(envelope);
    const points = pointsOf(envelope.data.dataPoints, true);
    if (!points) return answer(malformedErr(SHAPE_MISMATCH));
    return answer({ success: true, data: bare(thinSeries(points)) });
  }
  const envelope = withPayloadSchema(toApiResponse(body), dashboardShape);
  if (!envelope.success || envelope.data === undefined) return answer(envelope);
  const data = envelope.data;
  const series = [data.throughputSeries, data.errorSeries, data.latencySeries].map((entry) =>
    pointsOf(entry.dataPoints, true),
  );
  if (series.some((points) => points === null)) return answer(malformedErr(SHAPE_MISMATCH));
  const [throughput, errors, latency] = series as SeriesPoint[][];
  return answer({
    success: true,
    data: {
      ...data,
      throughputSeries: bare(thinSeries(throughput!)),
      errorSeries: bare(thinSeries(errors!)),
      latencySeries: bare(thinSeries(latency!)),
    },
  });
}

/** Reads an answer's text as the Bridge client does: JSON, then checked and thinned. */
export function readLargeAnswerText<K extends LargeAnswerKind>(
  kind: K,
  text: string,
  status: number,
): BridgeEnvelope<LargeAnswers[K]> {
  let body: unknown;
  try {
    body = JSON.parse(text);
  } catch {
    return malformedErr(`HTTP ${status} body is not JSON`);
  }
  return readLargeAnswer(kind, body);
}
