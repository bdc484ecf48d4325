// @ts-check
import { PARTNERS } from "../fleet-blueprints.mjs";
import { shortMessageType } from "../fleet.mjs";
import { HttpError, ok } from "../http-io.mjs";
import { parseInstant, parseNumber } from "../query.mjs";
import { DAY_MS, HOUR_MS } from "../traffic-series.mjs";

/** @typedef {import("../services.mjs").BridgeServices} BridgeServices */
/** @typedef {import("../fleet.mjs").SimulatedInterface} SimulatedInterface */
/** @typedef {import("../router.mjs").RequestContext} RequestContext */

/** @param {number} at */
const iso = (at) => new Date(at).toISOString();
/** @param {number} value */
const round2 = (value) => Math.round(value * 100) / 100;

/** The field-shape store starts learning when the history starts. */
const LEARNING_DAYS = 30;

/** Leaves whose coded values the value lane records. */
const ALLOWLISTED_LEAVES = ["PID.8", "PV1.2", "PV1.10", "ORC.1", "OBX.6", "OBX.8", "RXE.2"];

/** @type {Record<string, Array<[string, number]>>} */
const CODE_SETS = {
  "PID.8": [
    ["F", 51],
    ["M", 47],
    ["U", 2],
  ],
  "PV1.2": [
    ["I", 38],
    ["O", 44],
    ["E", 18],
  ],
  "PV1.10": [
    ["MED", 40],
    ["SUR", 25],
    ["CAR", 20],
    ["PED", 15],
  ],
  "ORC.1": [
    ["NW", 82],
    ["CA", 9],
    ["XO", 9],
  ],
  "OBX.6": [
    ["mg/dL", 88],
    ["mmol/L", 12],
  ],
  "OBX.8": [
    ["N", 80],
    ["H", 12],
    ["L", 8],
  ],
  "RXE.2": [
    ["00071015523", 30],
    ["00093721401", 26],
    ["00378018001", 24],
    ["", 20],
  ],
};

/**
 * @param {string} registerRow
 * @param {string} metricName
 * @param {string} table
 * @param {string} window
 * @param {string} denominator
 * @param {string[]} [caveats]
 */
function provenance(registerRow, metricName, table, window, denominator, caveats = []) {
  return { registerRow, metricName, store: "metrics.db", table, window, denominator, caveats };
}

/**
 * The interfaces a network query covers: one interface, one group, or all.
 * @param {RequestContext} ctx
 */
function scope(ctx) {
  const q = ctx.url.searchParams;
  const interfaceId = q.get("interfaceId") || undefined;
  const group = q.get("group") || undefined;
  if (interfaceId !== undefined && !ctx.services.fleet.findInterface(interfaceId)) {
    throw new HttpError(404, "NOT_FOUND", `Unknown interface '${interfaceId}'`);
  }
  return ctx.services.fleet.interfaces.filter(
    (iface) =>
      (interfaceId === undefined || iface.blueprint.id === interfaceId) &&
      (group === undefined || iface.blueprint.group === group),
  );
}

/**
 * @param {RequestContext} ctx
 * @param {number} now
 */
function windowStart(ctx, now) {
  return parseInstant(ctx.url.searchParams.get("since"), "since", now) ?? now - 7 * DAY_MS;
}

/**
 * How a message count splits over an interface's message types: the first type
 * carries most of the traffic.
 * @param {SimulatedInterface} iface
 * @param {number} total
 */
function messageMix(iface, total) {
  const types = iface.blueprint.messageTypes.map((t) => shortMessageType(t) ?? t);
  const weights = types.map((_, index) => 1 / (index + 1));
  const sum = weights.reduce((a, b) => a + b, 0);
  return types.map((messageType, index) => {
    const messageCount = Math.round((total * weights[index]) / sum);
    return { messageType, messageCount, sharePercent: total > 0 ? round2((messageCount / total) * 100) : 0 };
  });
}

/**
 * @param {RequestContext} ctx
 * @param {string} key
 */
function requiredParam(ctx, key) {
  const value = ctx.url.searchParams.get(key);
  if (!value) throw new HttpError(400, "BAD_REQUEST", `${key} is required`);
  return value;
}

/**
 * Network intelligence over the metrics and field-shape stores, and the trading partners.
 * @param {import("../router.mjs").Router} router
 */
export function registerNetworkRoutes(router) {
  router.get("/api/norv/network/groups", ({ services }) => {
    /** @type {Map<string, string[]>} */
    const groups = new Map();
    for (const iface of services.fleet.interfaces) {
      groups.set(iface.blueprint.group, [...(groups.get(iface.blueprint.group) ?? []), iface.blueprint.id]);
    }
    return ok({
      isSingleTenant: false,
      groups: [...groups].map(([group, interfaceIds]) => ({ group, interfaceIds })),
    });
  });

  router.get("/api/norv/network/allowlisted-leaves", () => ok(ALLOWLISTED_LEAVES));

  router.get("/api/norv/network/throughput", (ctx) => {
    const now = ctx.services.clock.now();
    const from = windowStart(ctx, now);
    const pointMs = now - from > 7 * DAY_MS ? DAY_MS : HOUR_MS;
    const configs = /** @type {Array<{ interfaceId?: string, validationMode: string | null }> | undefined} */ (
      ctx.services.stores.get("source-configs")
    );
    const interfaces = scope(ctx).flatMap((iface) => {
      const hourly = iface.series.buckets(from, now + 1, HOUR_MS);
      const sums = iface.series.sum(from, now + 1);
      if (sums.total === 0) return [];
      const mode = configs?.find((c) => c.interfaceId === iface.blueprint.id)?.validationMode;
      return [
        {
          interfaceId: iface.blueprint.id,
          group: iface.blueprint.group,
          totalMessages: sums.total,
          totalErrors: sums.failed,
          errorRatePercent: round2((sums.failed / sums.total) * 100),
          ...(mode ? { validationMode: mode } : {}),
          hoursWithTraffic: hourly.filter((b) => b.total > 0).length,
          hoursInWindow: hourly.length,
          points: iface.series.buckets(from, now + 1, pointMs).map((b) => ({ messagesProcessed: b.total })),
        },
      ];
    });
    const window = ctx.url.searchParams.get("since") ?? "7d";
    return ok({
      window: { from: iso(from), to: iso(now), granularity: pointMs === DAY_MS ? "Day" : "Hour" },
      interfaces,
      provenance: [
        provenance("NET-THR-01", "Messages processed", "interface_hourly", window, "messages processed"),
        provenance("NET-THR-02", "Validation error rate", "interface_hourly", window, "messages processed", [
          "Structural findings only; transport failures are counted on the Sources page.",
        ]),
      ],
    });
  });

  router.get("/api/norv/network/alerts", (ctx) => {
    const now = ctx.services.clock.now();
    const from = windowStart(ctx, now);
    const alerts = ctx.services.fleet.alerts().filter((a) => Date.parse(a.timestamp) >= from);
    const window = ctx.url.searchParams.get("since") ?? "7d";
    const interfaces = scope(ctx).flatMap((iface) => {
      const own = alerts.filter((a) => a.interfaceId === iface.blueprint.id);
      if (own.length === 0) return [];
      const messages = iface.series.sum(from, now + 1).total;
      /** @type {Map<string, number>} */
      const episodes = new Map();
      for (const alert of own) episodes.set(alert.alertKind, (episodes.get(alert.alertKind) ?? 0) + 1);
      return [
        {
          interfaceId: iface.blueprint.id,
          alerts: own.map((a) => ({
            timestamp: a.timestamp,
            severity: a.severity,
            alertKind: a.alertKind,
            ...(a.messageType ? { messageType: shortMessageType(a.messageType) } : {}),
            summary: a.summary,
          })),
          alertsPerThousandMessages: messages > 0 ? round2((own.length / messages) * 1000) : null,
          messagesInWindow: messages,
          episodesByKind: [...episodes].map(([alertKind, count]) => ({ alertKind, episodes: count })),
        },
      ];
    });
    return ok({
      interfaces,
      provenance: [provenance("NET-ALR-01", "Alerts raised", "alerts", window, "messages processed")],
    });
  });

  router.get("/api/norv/network/diurnal", (ctx) => {
    const now = ctx.services.clock.now();
    const from = windowStart(ctx, now);
    const window = ctx.url.searchParams.get("since") ?? "7d";
    const interfaces = scope(ctx).map((iface) => {
      const hourly = iface.series.buckets(from, now + 1, HOUR_MS);
      const days = new Set(hourly.filter((b) => b.total > 0).map((b) => Math.floor(b.start / DAY_MS))).size;
      const cells = Array.from({ length: 24 }, (_, hourOfDay) => {
        const inHour = hourly.filter((b) => new Date(b.start).getUTCHours() === hourOfDay && b.total > 0);
        const total = inHour.reduce((sum, b) => sum + b.total, 0);
        return {
          hourOfDay,
          averageMessages: inHour.length > 0 ? Math.round((total / inHour.length) * 10) / 10 : 0,
          daysObserved: inHour.length,
        };
      });
      return { interfaceId: iface.blueprint.id, hasSufficientHistory: days >= 7, daysObserved: days, cells };
    });
    return ok({
      interfaces,
      provenance: provenance(
        "NET-DIU-01",
        "Average messages per hour of day (UTC)",
        "interface_hourly",
        window,
        "days observed",
      ),
    });
  });

  router.get("/api/norv/network/message-mix", (ctx) => {
    const now = ctx.services.clock.now();
    const learningStartedAt = now - LEARNING_DAYS * DAY_MS;
    const interfaces = scope(ctx).map((iface) => {
      const total = iface.series.sum(learningStartedAt, now + 1).total;
      return {
        interfaceId: iface.blueprint.id,
        totalMessages: total,
        learningStartedAt: iso(learningStartedAt),
        entries: messageMix(iface, total),
      };
    });
    return ok({
      interfaces,
      provenance: provenance(
        "NET-MIX-01",
        "Message-type share",
        "field_shapes",
        "since learning started",
        "messages observed",
      ),
    });
  });

  router.get("/api/norv/network/drift", (ctx) => {
    const now = ctx.services.clock.now();
    const interfaceId = requiredParam(ctx, "interfaceId");
    const messageType = requiredParam(ctx, "messageType");
    const iface = ctx.services.fleet.findInterface(interfaceId);
    if (!iface) throw new HttpError(404, "NOT_FOUND", `Unknown interface '${interfaceId}'`);
    const from = windowStart(ctx, now);
    const limit = parseNumber(ctx.url.searchParams.get("limit"), "limit", { min: 1, max: 1000 }) ?? 100;
    const includeValues = ctx.url.searchParams.get("includeValueLane") === "true";
    const messages = iface.series.sum(from, now + 1).total;
    const driftAlerts = ctx.services.fleet
      .alerts()
      .filter(
        (a) =>
          a.interfaceId === interfaceId &&
          a.alertKind === "format_drift" &&
          shortMessageType(a.messageType) === messageType &&
          Date.parse(a.timestamp) >= from,
      )
      .map((a) => ({ severity: a.severity, timestamp: a.timestamp, summary: a.summary }));
    const newTokens = driftAlerts
      .map((a, index) => ({
        firstSeen: a.timestamp,
        fieldPath: a.summary.match(/[A-Z]{3}[.-]\d+/)?.[0]?.replace("-", ".") ?? "MSH.9",
        token: index % 2 === 0 ? "AAAA AAAA" : "NN.N",
        occurrenceCount: 3 + index,
      }))
      .concat(
        includeValues
          ? [{ firstSeen: iso(now - 5 * HOUR_MS), fieldPath: "PV1.2", token: "R", occurrenceCount: 4 }]
          : [],
      )
      .slice(0, limit);
    return ok({
      newPatternCount: newTokens.length,
      newPatternsPerThousandMessages: messages > 0 ? round2((newTokens.length / messages) * 1000) : null,
      messagesInWindow: messages,
      bucketMessageCount: iface.series.sum(now - LEARNING_DAYS * DAY_MS, now + 1).total,
      mutedLeaves: [{ fieldPath: "PID.3", kind: "identifier", distinctTokens: 5000 }],
      driftAlerts,
      newTokens,
      provenance: [
        provenance(
          "NET-DRF-01",
          "New patterns first seen",
          "field_shapes",
          ctx.url.searchParams.get("since") ?? "7d",
          "messages processed",
        ),
      ],
    });
  });

  router.get("/api/norv/network/code-distribution", (ctx) => {
    const now = ctx.services.clock.now();
    const interfaceId = requiredParam(ctx, "interfaceId");
    requiredParam(ctx, "messageType");
    const fieldPath = requiredParam(ctx, "fieldPath");
    const iface = ctx.services.fleet.findInterface(interfaceId);
    if (!iface) throw new HttpError(404, "NOT_FOUND", `Unknown interface '${interfaceId}'`);
    if (!ALLOWLISTED_LEAVES.includes(fieldPath)) {
      throw new HttpError(400, "BAD_REQUEST", `${fieldPath} is not an allowlisted leaf`);
    }
    const topN = parseNumber(ctx.url.searchParams.get("topN"), "topN", { min: 1, max: 500 }) ?? 20;
    const learningStartedAt = now - LEARNING_DAYS * DAY_MS;
    const total = iface.series.sum(learningStartedAt, now + 1).total;
    // Only the segments this interface's messages carry have learned values.
    const segment = fieldPath.slice(0, 3);
    const carries =
      segment === "PID" ||
      (iface.blueprint.family === "adt" && segment === "PV1") ||
      (iface.blueprint.family === "lab" && (segment === "OBX" || segment === "ORC")) ||
      (iface.blueprint.family === "pharmacy" && (segment === "RXE" || segment === "ORC"));
    const codes = carries && iface.blueprint.standard === "HL7 v2" ? (CODE_SETS[fieldPath] ?? []) : [];
    const weightSum = codes.reduce((sum, [, weight]) => sum + weight, 0);
    const entries = codes
      .map(([code, weight]) => ({
        code,
        occurrenceCount: Math.round((total * weight) / weightSum),
        sharePercent: round2((weight / weightSum) * 100),
      }))
      .slice(0, topN);
    return ok({
      distinctCodes: entries.length,
      totalOccurrences: entries.reduce((sum, e) => sum + e.occurrenceCount, 0),
      learningStartedAt: iso(learningStartedAt),
      atTokenCap: false,
      entries,
      provenance: provenance(
        "NET-COD-01",
        "Coded-value share",
        "value_lane",
        "since learning started",
        "occurrences observed",
      ),
    });
  });

  /** @param {BridgeServices} services @param {string} partnerId */
  const partnerInterfaces = (services, partnerId) => {
    const partner = PARTNERS.find((p) => p.id === partnerId);
    if (!partner) throw new HttpError(404, "NOT_FOUND", `No partner '${partnerId}'`);
    return { partner, interfaces: services.fleet.interfaces.filter((i) => i.blueprint.partnerId === partnerId) };
  };

  router.get("/api/norv/partners", ({ services }) => {
    const now = services.clock.now();
    return ok(
      PARTNERS.map((partner) => {
        const { interfaces } = partnerInterfaces(services, partner.id);
        const sums = interfaces.map((i) => i.series.sum(now - DAY_MS, now + 1));
        const total = sums.reduce((s, x) => s + x.total, 0);
        const failed = sums.reduce((s, x) => s + x.failed, 0);
        const statuses = interfaces.map((i) => services.fleet.interfaceStatus(i, now));
        const last = Math.max(...interfaces.map((i) => i.lastMessageAt ?? 0));
        return {
          id: partner.id,
          name: services.fleet.partnerName(partner),
          autoDetected: partner.autoDetected,
          healthStatus: statuses.every((s) => s === "stopped")
            ? "unhealthy"
            : statuses.includes("degraded")
              ? "degraded"
              : "healthy",
          errorRate: total > 0 ? round2((failed / total) * 100) : 0,
          totalMessages: total,
          ...(last > 0 ? { lastMessageAt: iso(last) } : {}),
        };
      }),
    );
  });

  router.get("/api/norv/partners/:partnerId/metrics", ({ services, params, url }) => {
    const now = services.clock.now();
    const { interfaces } = partnerInterfaces(services, params.partnerId);
    const hours = parseNumber(url.searchParams.get("sinceHours"), "sinceHours", { min: 0 }) || 24;
    const sums = interfaces.map((i) => i.series.sum(now - hours * HOUR_MS, now + 1));
    const total = sums.reduce((s, x) => s + x.total, 0);
    const failed = sums.reduce((s, x) => s + x.failed, 0);
    return ok({
      totalMessages: total,
      totalErrors: failed,
      totalSuccesses: total - failed,
      errorRate: total > 0 ? round2((failed / total) * 100) : 0,
    });
  });

  router.get("/api/norv/partners/:partnerId/scorecard", ({ services, params }) => {
    const now = services.clock.now();
    const { partner, interfaces } = partnerInterfaces(services, params.partnerId);
    return ok({
      partnerName: services.fleet.partnerName(partner),
      aggregate: { interfaceCount: interfaces.length },
      interfaces: interfaces.map((iface) => {
        const sums = iface.series.sum(now - DAY_MS, now + 1);
        const errorRate = sums.total > 0 ? round2((sums.failed / sums.total) * 100) : 0;
        return {
          interfaceName: iface.blueprint.name,
          messagesTotal: sums.total,
          messagesFailed: sums.failed,
          errorRate,
          // A stopped interface has no traffic to hold to its service level.
          slaCompliant: iface.running ? errorRate <= 2 : null,
        };
      }),
    });
  });
}
