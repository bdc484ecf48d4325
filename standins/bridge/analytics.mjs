// @ts-check
import { HttpError } from "./http-io.mjs";
import { DAY_MS, HOUR_MS, MINUTE_MS } from "./traffic-series.mjs";

/** @typedef {import("./fleet.mjs").Fleet} Fleet */
/** @typedef {import("./fleet.mjs").SimulatedInterface} SimulatedInterface */
/** @typedef {import("./traffic-series.mjs").TrafficBucket} TrafficBucket */

export const GRANULARITIES = /** @type {const} */ ({
  "1m": MINUTE_MS,
  "5m": 5 * MINUTE_MS,
  "15m": 15 * MINUTE_MS,
  "1h": HOUR_MS,
  "1d": DAY_MS,
});

/** @type {Record<string, (bucket: TrafficBucket) => number>} */
export const METRICS = {
  messages_total: (b) => b.total,
  messages_failed: (b) => b.failed,
  messages_passed: (b) => b.total - b.failed,
  avg_processing_ms: (b) => (b.total > 0 ? Math.round((b.latencySum / b.total) * 10) / 10 : 0),
};

/** Which interfaces each dashboard template covers, by the families they carry. */
const TEMPLATE_FAMILIES = {
  adt: ["adt"],
  labs: ["lab"],
  pharmacy: ["pharmacy", "ncpdp"],
  fleet: null,
  errors: null,
};

export const DASHBOARD_TEMPLATES = Object.keys(TEMPLATE_FAMILIES);

/**
 * Time series longer than this are refused rather than computed; the largest query the
 * page's builder can send, seven days at one minute, fits exactly.
 */
export const MAX_POINTS = 10_080;

/**
 * Picks a bucket size that gives a readable number of points for a window.
 * @param {number} windowMs
 */
export function bucketSizeFor(windowMs) {
  if (windowMs <= HOUR_MS) return MINUTE_MS;
  if (windowMs <= 6 * HOUR_MS) return 5 * MINUTE_MS;
  if (windowMs <= DAY_MS) return 15 * MINUTE_MS;
  if (windowMs <= 7 * DAY_MS) return HOUR_MS;
  return 6 * HOUR_MS;
}

/**
 * Sums the buckets of several interfaces.
 * @param {SimulatedInterface[]} interfaces
 * @param {number} from
 * @param {number} to
 * @param {number} bucketMs
 * @returns {TrafficBucket[]}
 */
export function combinedBuckets(interfaces, from, to, bucketMs) {
  /** @type {TrafficBucket[] | null} */
  let combined = null;
  for (const iface of interfaces) {
    const buckets = iface.series.buckets(from, to, bucketMs);
    if (combined === null) combined = buckets;
    else {
      for (let i = 0; i < buckets.length; i += 1) {
        combined[i].total += buckets[i].total;
        combined[i].failed += buckets[i].failed;
        combined[i].latencySum += buckets[i].latencySum;
      }
    }
  }
  return combined ?? [];
}

/**
 * @param {TrafficBucket[]} buckets
 * @param {(bucket: TrafficBucket) => number} value
 */
function series(buckets, value) {
  return { dataPoints: buckets.map((b) => ({ bucket: new Date(b.start).toISOString(), value: value(b) })) };
}

/**
 * @param {Fleet} fleet
 * @param {string | undefined} interfaceId
 */
function selectInterfaces(fleet, interfaceId) {
  if (interfaceId === undefined) return fleet.interfaces;
  const iface = fleet.findInterface(interfaceId);
  if (!iface) throw new HttpError(404, "NOT_FOUND", `Unknown interface '${interfaceId}'`);
  return [iface];
}

/**
 * The analytics time-series query.
 * @param {Fleet} fleet
 * @param {{ interfaceId?: string, since: number, until: number, granularity: string, metric: string }} query
 */
export function timeSeries(fleet, query) {
  const bucketMs = GRANULARITIES[/** @type {keyof typeof GRANULARITIES} */ (query.granularity)];
  if (bucketMs === undefined) {
    throw new HttpError(400, "BAD_REQUEST", `granularity must be one of ${Object.keys(GRANULARITIES).join(", ")}`);
  }
  const metric = METRICS[query.metric];
  if (metric === undefined) {
    throw new HttpError(400, "BAD_REQUEST", `metric must be one of ${Object.keys(METRICS).join(", ")}`);
  }
  if (query.until <= query.since) throw new HttpError(400, "BAD_REQUEST", "until must be after since");
  // Whole buckets only: the few milliseconds between the page computing "since" and the
  // Bridge reading its clock do not make a seven-day window one minute longer.
  const points = Math.floor((query.until - query.since) / bucketMs);
  if (points > MAX_POINTS) {
    throw new HttpError(
      400,
      "BAD_REQUEST",
      `The query would return ${points} points; the limit is ${MAX_POINTS}. Narrow the range or choose a coarser granularity.`,
    );
  }
  const buckets = combinedBuckets(selectInterfaces(fleet, query.interfaceId), query.since, query.until, bucketMs);
  return {
    metric: query.metric,
    granularity: query.granularity,
    ...(query.interfaceId !== undefined ? { interfaceId: query.interfaceId } : {}),
    from: new Date(query.since).toISOString(),
    to: new Date(query.until).toISOString(),
    ...series(buckets, metric),
  };
}

/**
 * The same query as CSV, one line per bucket.
 * @param {ReturnType<typeof timeSeries>} result
 */
export function timeSeriesCsv(result) {
  const scope = result.interfaceId ?? "all";
  const lines = ["bucket,interfaceId,metric,value"];
  for (const point of result.dataPoints) {
    lines.push([point.bucket, scope, result.metric, String(point.value)].map(csvField).join(","));
  }
  return `${lines.join("\r\n")}\r\n`;
}

/**
 * One CSV field as RFC 4180 writes it: quoted, with quotes doubled, when it holds a
 * comma, a quote or a line break.
 * @param {string} value
 */
export function csvField(value) {
  return /[",\r\n]/.test(value) ? `"${value.replaceAll('"', '""')}"` : value;
}

/**
 * A dashboard document: per-interface summary rows, three series and the
 * ranking of failing interfaces.
 * @param {Fleet} fleet
 * @param {string} template
 * @param {number} since
 * @param {number} now
 * @param {"count" | "rate"} errorSeries failures per bucket, or their share in percent
 */
export function dashboardDocument(fleet, template, since, now, errorSeries) {
  if (!(template in TEMPLATE_FAMILIES)) {
    throw new HttpError(404, "NOT_FOUND", `Unknown dashboard template '${template}'`);
  }
  const families = TEMPLATE_FAMILIES[/** @type {keyof typeof TEMPLATE_FAMILIES} */ (template)];
  const interfaces = fleet.interfaces.filter(
    (iface) => families === null || /** @type {string[]} */ (families).includes(iface.blueprint.family),
  );
  const rows = interfaces.map((iface) => {
    const sums = iface.series.sum(since, now + 1);
    return {
      interfaceId: iface.blueprint.id,
      interfaceName: iface.blueprint.name,
      messagesTotal: sums.total,
      messagesFailed: sums.failed,
      ...(sums.total > 0 ? { avgProcessingMs: Math.round((sums.latencySum / sums.total) * 10) / 10 } : {}),
    };
  });
  const buckets = combinedBuckets(interfaces, since, now + 1, bucketSizeFor(now - since));
  const total = rows.reduce((sum, row) => sum + row.messagesTotal, 0);
  const latency = interfaces.reduce((sum, iface) => sum + iface.series.sum(since, now + 1).latencySum, 0);
  const ranked = rows
    .filter((row) => row.messagesFailed > 0)
    .sort((a, b) => b.messagesFailed - a.messagesFailed)
    .slice(0, 5)
    .map((row, index) => ({
      rank: index + 1,
      interfaceId: row.interfaceId,
      interfaceName: row.interfaceName,
      value: row.messagesFailed,
    }));
  return {
    template,
    from: new Date(since).toISOString(),
    to: new Date(now).toISOString(),
    summary: { rows, avgProcessingMs: total > 0 ? Math.round((latency / total) * 10) / 10 : 0 },
    throughputSeries: series(buckets, (b) => b.total),
    errorSeries: series(buckets, (b) =>
      errorSeries === "count" ? b.failed : b.total > 0 ? Math.round((b.failed / b.total) * 10000) / 100 : 0,
    ),
    latencySeries: series(buckets, METRICS.avg_processing_ms),
    topFailing: { items: ranked },
  };
}
