// @ts-check
import { DASHBOARD_TEMPLATES, dashboardDocument, timeSeries, timeSeriesCsv } from "../analytics.mjs";
import { RAW_ALERT_MEMBERS } from "../fleet.mjs";
import { HttpError, ok, writeBlob } from "../http-io.mjs";
import { parseInstant, parseNumber, requireObject } from "../query.mjs";
import { triage } from "../triage.mjs";
import { areaStore } from "../services.mjs";
import { DAY_MS } from "../traffic-series.mjs";
import { longDashboardReply, paddedInterfaces, wideQueryReply } from "../volume.mjs";

/** @typedef {import("../router.mjs").RequestContext} RequestContext */

/**
 * The bare-summary scenario answers the status and alert list as bare records,
 * the form the tray's monitor also accepts.
 * @param {RequestContext} ctx
 * @param {unknown} data
 */
function summaryReply(ctx, data) {
  return ctx.services.scenario.name === "bare-summary" ? { status: 200, body: data } : ok(data);
}

/**
 * The alert list as summaryReply answers it, written by hand when an alert carries raw
 * members (RAW_ALERT_MEMBERS), which go first in it as they were given.
 * @param {RequestContext} ctx
 * @param {import("../fleet.mjs").AlertRecord[]} alerts
 */
function alertsReply(ctx, alerts) {
  const reply = summaryReply(ctx, alerts);
  if (!alerts.some((alert) => RAW_ALERT_MEMBERS.has(alert))) return reply;
  const items = alerts.map((alert) => {
    const text = JSON.stringify(alert);
    const raw = RAW_ALERT_MEMBERS.get(alert);
    return raw === undefined ? text : `{${raw},${text.slice(1)}`;
  });
  const list = `[${items.join(",")}]`;
  return { status: reply.status, text: reply.body === alerts ? list : `{"success":true,"data":${list}}` };
}

/**
 * @param {RequestContext} ctx
 * @param {number} now
 */
function analyticsQuery(ctx, now) {
  const q = ctx.url.searchParams;
  return {
    interfaceId: q.get("interfaceId") || undefined,
    since: parseInstant(q.get("since"), "since", now) ?? now - DAY_MS,
    until: parseInstant(q.get("until"), "until", now) ?? now,
    granularity: q.get("granularity") || "1h",
    metric: q.get("metric") || "messages_total",
  };
}

// One address: a local part, an "@" and a dotted domain, with no blanks.
const EMAIL = /^[^\s@,;<>"]+@[^\s@,;<>"]+\.[^\s@,;<>"]+$/;

/**
 * @typedef {object} ReportSchedule
 * @property {string} id
 * @property {string} [orgId]
 * @property {string} name
 * @property {string} cronExpression
 * @property {string} template
 * @property {number} lookbackHours
 * @property {string[]} recipients
 * @property {string} format
 * @property {string} [lastRunAt]
 */

/**
 * Status, alerts, interfaces, the fleet dashboard, triage and analytics: the
 * monitoring reads of the page and the tray.
 * @param {import("../router.mjs").Router} router
 */
export function registerMonitoringRoutes(router) {
  router.get("/api/norv/status", (ctx) => summaryReply(ctx, ctx.services.fleet.status()));

  router.get("/api/norv/alerts", (ctx) => {
    const q = ctx.url.searchParams;
    const sinceHours = parseNumber(q.get("sinceHours"), "sinceHours", { min: 0 });
    const severity = q.get("severity") || undefined;
    return alertsReply(ctx, ctx.services.fleet.alerts({ severity, sinceHours }));
  });

  router.get("/api/norv/interfaces", ({ services }) =>
    ok(paddedInterfaces(services.fleet.interfaceRecords(), services.volume.interfaces)),
  );

  router.get("/api/norv/dashboard", ({ services, url }) => {
    const now = services.clock.now();
    const since = parseInstant(url.searchParams.get("since"), "since", now) ?? now - DAY_MS;
    const document = dashboardDocument(services.fleet, "fleet", since, now, "rate");
    const { seriesPoints } = services.volume;
    return seriesPoints > 0 ? longDashboardReply(document, seriesPoints, now) : ok(document);
  });

  router.post("/api/norv/triage", async ({ body }) => ok(triage(requireObject(await body()))));

  router.get("/api/norv/analytics/timeseries", (ctx) => {
    const now = ctx.services.clock.now();
    const result = timeSeries(ctx.services.fleet, analyticsQuery(ctx, now));
    const { queryPoints, pointMembers } = ctx.services.volume;
    return queryPoints > 0 ? wideQueryReply(result, queryPoints, pointMembers, now) : ok(result);
  });

  router.get("/api/norv/analytics/export/csv", (ctx) => {
    const query = analyticsQuery(ctx, ctx.services.clock.now());
    const result = timeSeries(ctx.services.fleet, query);
    writeBlob(ctx.res, {
      contentType: "text/csv; charset=utf-8",
      fileName: `norv-analytics-${query.metric}.csv`,
      body: timeSeriesCsv(result),
      cut: ctx.services.scenario.name === "cut-streams" || ctx.cutStream,
    });
  });

  router.get("/api/norv/analytics/dashboards/:template", ({ services, url, params }) => {
    const now = services.clock.now();
    const since = parseInstant(url.searchParams.get("since"), "since", now) ?? now - DAY_MS;
    return ok(dashboardDocument(services.fleet, params.template, since, now, "count"));
  });

  router.post("/api/norv/analytics/reports/schedule", async ({ services, body }) => {
    const input = requireObject(await body());
    const schedules = areaStore(services, "report-schedules", () => /** @type {ReportSchedule[]} */ ([]));
    const problems = [];
    if (typeof input.name !== "string" || input.name.trim() === "") problems.push("name is required");
    if (typeof input.cronExpression !== "string" || input.cronExpression.trim().split(/\s+/).length !== 5) {
      problems.push("cronExpression must have five fields");
    }
    if (typeof input.template !== "string" || !DASHBOARD_TEMPLATES.includes(input.template)) {
      problems.push(`template must be one of ${DASHBOARD_TEMPLATES.join(", ")}`);
    }
    if (!Array.isArray(input.recipients) || !input.recipients.every((r) => typeof r === "string")) {
      problems.push("recipients must be a list of addresses");
    } else {
      for (const recipient of input.recipients) {
        if (!EMAIL.test(recipient)) problems.push(`recipient ${JSON.stringify(recipient)} is not an email address`);
      }
    }
    if (problems.length > 0) throw new HttpError(400, "BAD_REQUEST", problems.join("; "));
    /** @type {ReportSchedule} */
    const schedule = {
      id: `schedule-${schedules.length + 1}`,
      ...(typeof input.orgId === "string" && input.orgId !== "" ? { orgId: input.orgId } : {}),
      name: /** @type {string} */ (input.name),
      cronExpression: /** @type {string} */ (input.cronExpression),
      template: /** @type {string} */ (input.template),
      lookbackHours: typeof input.lookbackHours === "number" ? input.lookbackHours : 24,
      recipients: /** @type {string[]} */ (input.recipients),
      format: typeof input.format === "string" ? input.format : "html",
    };
    schedules.push(schedule);
    return ok(schedule, 201);
  });

  router.post("/api/norv/analytics/reports/generate", async ({ services, body }) => {
    const input = requireObject(await body());
    const schedules = areaStore(services, "report-schedules", () => /** @type {ReportSchedule[]} */ ([]));
    const schedule = schedules.find((s) => s.id === input.scheduleId);
    if (!schedule) throw new HttpError(404, "NOT_FOUND", `No report schedule '${String(input.scheduleId)}'`);
    schedule.lastRunAt = new Date(services.clock.now()).toISOString();
    return ok({
      scheduleId: schedule.id,
      generatedAt: schedule.lastRunAt,
      template: schedule.template,
      recipients: schedule.recipients,
      status: "queued",
    });
  });
}
