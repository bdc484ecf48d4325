import type { z } from 'zod';
import { malformedErr, toApiResponse, withPayloadSchema, type BridgeEnvelope } from './bridge-envelope';
import { bridgeDashboardSchema } from './mappers';
import { dashboardDataSchema, metricSeriesSchema, type DashboardData } from './monitoring-answers';
import { thinnedTogether, thinSeries, type ThinnedSeries } from './series-thinning';

// The answers that carry long series, checked and thinned for drawing as they are read:
// in the series worker when the page can start one, else on the page. Both read them
// here, so they answer alike.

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

export type SeriesAnswerKind = 'time-series' | 'fleet-dashboard' | 'dashboard';

export interface SeriesAnswers {
  'time-series': TimeSeriesAnswer;
  'fleet-dashboard': FleetDashboardAnswer;
  dashboard: DashboardAnswer;
}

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
export function readSeriesAnswer<K extends SeriesAnswerKind>(
  kind: K,
  body: unknown,
): BridgeEnvelope<SeriesAnswers[K]> {
  const answer = (envelope: BridgeEnvelope<unknown>) => envelope as BridgeEnvelope<SeriesAnswers[K]>;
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
export function readSeriesText<K extends SeriesAnswerKind>(
  kind: K,
  text: string,
  status: number,
): BridgeEnvelope<SeriesAnswers[K]> {
  let body: unknown;
  try {
    body = JSON.parse(text);
  } catch {
    return malformedErr(`HTTP ${status} body is not JSON`);
  }
  return readSeriesAnswer(kind, body);
}
