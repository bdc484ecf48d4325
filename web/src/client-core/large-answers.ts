import { z } from 'zod';
import { malformedErr, toApiResponse, withPayloadSchema, type BridgeEnvelope } from './bridge-envelope';
import { bridgeDashboardSchema, bridgeInterfaceSchema, mapInterface, mapInterfaceMetrics } from './mappers';
import { distinctRecords, recordId, withRecordList, type RecordList } from './record-list';
import type { InterfaceMetrics, MonitoredInterface } from './records';
import { dashboardDataSchema, metricSeriesSchema, type DashboardData } from './monitoring-answers';
import { thinnedTogether, thinSeries, type ThinnedSeries } from './series-thinning';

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
    const envelope = toApiResponse(body, bridgeDashboardSchema);
    if (!envelope.success || envelope.data === undefined) return answer(envelope);
    return answer({ success: true, data: fleetDashboard(envelope.data) });
  }
  if (kind === 'time-series') {
    const envelope = withPayloadSchema(toApiResponse(body), metricSeriesSchema);
    if (!envelope.success || envelope.data === undefined) return answer(envelope);
    return answer({ success: true, data: thinSeries(envelope.data.dataPoints) });
  }
  const envelope = withPayloadSchema(toApiResponse(body), dashboardDataSchema);
  if (!envelope.success || envelope.data === undefined) return answer(envelope);
  const data = envelope.data;
  return answer({
    success: true,
    data: {
      ...data,
      throughputSeries: thinSeries(data.throughputSeries.dataPoints),
      errorSeries: thinSeries(data.errorSeries.dataPoints),
      latencySeries: thinSeries(data.latencySeries.dataPoints),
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
