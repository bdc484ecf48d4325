// @ts-check
import {
  AlertCaseStore,
  CASE_STATUSES,
  WORKSPACE_MEMBERS,
  caseRecord,
  evidenceRecord,
  findingRecords,
  occurrenceRecord,
} from "../alert-cases.mjs";
import { HttpError, noContent, ok } from "../http-io.mjs";
import { optionalText, requireObject, requireText } from "../query.mjs";
import { areaStore } from "../services.mjs";

/** @typedef {import("../services.mjs").BridgeServices} BridgeServices */

/**
 * @typedef {object} SavedView
 * @property {string} id
 * @property {string} name
 * @property {"Private" | "Shared"} visibility
 * @property {Record<string, unknown>} query
 */

/** @param {BridgeServices} services */
export const alertCaseStore = (services) =>
  areaStore(services, "alert-cases", () => new AlertCaseStore(services.fleet));

/** @param {BridgeServices} services */
const views = (services) =>
  areaStore(services, "alert-views", () => ({ next: 1, list: /** @type {SavedView[]} */ ([]) }));

/** The Bridge keeps one workspace on a single machine. */
const WORKSPACE = "local";

/** @param {string} workspace */
function requireWorkspace(workspace) {
  if (workspace !== WORKSPACE) throw new HttpError(404, "NOT_FOUND", `No workspace '${workspace}'`);
}

const VIEW_FILTERS = [
  "search",
  "severity",
  "alertClass",
  "alertKind",
  "interfaceId",
  "interfaceIdPrefix",
  "ownerId",
  "from",
  "to",
];

/**
 * Turns the flat saved-view body into the stored, nested view.
 * @param {Record<string, unknown>} body
 * @param {string} id
 * @returns {SavedView}
 */
function savedView(body, id) {
  const name = requireText(body, "name").trim();
  const visibility = body.visibility;
  if (visibility !== "Private" && visibility !== "Shared") {
    throw new HttpError(400, "BAD_REQUEST", "visibility must be Private or Shared");
  }
  /** @type {Record<string, unknown>} */
  const query = {};
  for (const key of VIEW_FILTERS) {
    const value = optionalText(body, key);
    if (value !== undefined && value !== "") query[key] = value;
  }
  const status = optionalText(body, "status");
  if (status) query.statuses = status.split(",").filter(Boolean);
  if (typeof body.acknowledged === "boolean") query.acknowledged = body.acknowledged;
  if (typeof body.limit === "number") query.limit = body.limit;
  return { id, name, visibility, query };
}

/**
 * The alert workbench: cases, their occurrences, evidence and history, the
 * versioned case actions, saved views and workspace members.
 * @param {import("../router.mjs").Router} router
 */
export function registerAlertCaseRoutes(router) {
  // These two precede "/api/norv/alerts/:id" so that their names are not read as case ids.
  router.get("/api/norv/alerts/workbench", ({ services, url }) => ok(alertCaseStore(services).query(url.searchParams)));

  router.post("/api/norv/alerts/bulk", async ({ services, body }) => {
    const input = requireObject(await body());
    if (input.action !== "acknowledge") throw new HttpError(400, "BAD_REQUEST", "The only bulk action is acknowledge");
    if (!Array.isArray(input.targets) || input.targets.length === 0) {
      throw new HttpError(400, "BAD_REQUEST", "targets must list at least one case");
    }
    const cases = alertCaseStore(services);
    if (cases.bulkConflictArmed) {
      // Another editor reaches the last target first, so its version is stale.
      cases.bulkConflictArmed = false;
      const last = requireObject(input.targets[input.targets.length - 1]);
      cases.record(cases.get(requireText(last, "id")), "note-added", { body: "Taking this one; paging the vendor." });
    }
    // Every target is checked before any is changed, so a stale one changes nothing.
    const targets = input.targets.map((target) => {
      const t = requireObject(target);
      const alertCase = cases.get(requireText(t, "id"));
      cases.checkVersion(alertCase, t.expectedVersion);
      return alertCase;
    });
    const now = new Date(services.clock.now()).toISOString();
    for (const alertCase of targets) {
      alertCase.acknowledgedAt ??= now;
      cases.record(alertCase, "acknowledged", { bulk: true });
    }
    return ok(targets.map(caseRecord));
  });

  router.get("/api/norv/alerts/:id", ({ services, params }) => {
    const alertCase = alertCaseStore(services).get(params.id);
    const latest = alertCase.occurrences[0];
    return ok({
      alert: caseRecord(alertCase),
      latestOccurrence: occurrenceRecord(latest),
      findings: findingRecords(latest.alert),
    });
  });

  router.get("/api/norv/alerts/:id/occurrences", ({ services, params }) =>
    ok(alertCaseStore(services).get(params.id).occurrences.map(occurrenceRecord)),
  );

  router.get("/api/norv/alerts/:id/activity", ({ services, params }) =>
    ok(alertCaseStore(services).get(params.id).activity),
  );

  /**
   * Registers one versioned write on a case.
   * @param {string} action
   * @param {(alertCase: import("../alert-cases.mjs").AlertCaseState, input: Record<string, unknown>, cases: AlertCaseStore) => unknown} apply
   */
  const caseWrite = (action, apply) =>
    router.post(`/api/norv/alerts/:id/${action}`, async ({ services, params, body }) => {
      const input = requireObject(await body());
      const cases = alertCaseStore(services);
      const alertCase = cases.get(params.id);
      cases.checkVersion(alertCase, input.expectedVersion);
      return ok(apply(alertCase, input, cases) ?? caseRecord(alertCase));
    });

  caseWrite("acknowledge", (alertCase, _input, cases) => {
    alertCase.acknowledgedAt ??= new Date(cases.fleet.clock()).toISOString();
    cases.record(alertCase, "acknowledged");
  });

  caseWrite("notes", (alertCase, input, cases) => {
    const text = requireText(input, "body");
    cases.record(alertCase, "note-added", { body: text });
    return { caseId: alertCase.id, body: text, version: alertCase.version };
  });

  caseWrite("assign", (alertCase, input, cases) => {
    if (input.userId === undefined) {
      alertCase.assignee = null;
      cases.record(alertCase, "unassigned");
      return;
    }
    const member = WORKSPACE_MEMBERS.find((m) => m.userId === input.userId);
    if (!member) throw new HttpError(400, "BAD_REQUEST", `'${String(input.userId)}' is not a member of this workspace`);
    alertCase.assignee = member;
    cases.record(alertCase, "assigned", { userId: member.userId, displayName: member.displayName });
  });

  caseWrite("status", (alertCase, input, cases) => {
    const status = requireText(input, "status");
    if (!CASE_STATUSES.includes(status)) {
      throw new HttpError(400, "BAD_REQUEST", `status must be one of ${CASE_STATUSES.join(", ")}`);
    }
    const previous = alertCase.status;
    alertCase.status = status;
    cases.record(alertCase, "status-changed", { from: previous, to: status });
  });

  caseWrite("resolve", (alertCase, input, cases) => {
    const resolutionCode = requireText(input, "resolutionCode");
    const note = optionalText(input, "note") ?? "";
    alertCase.status = "Resolved";
    alertCase.resolutionCode = resolutionCode;
    cases.record(alertCase, "resolved", { resolutionCode, ...(note ? { note } : {}) });
  });

  caseWrite("silences", (alertCase, input, cases) => {
    const reason = requireText(input, "reason");
    const expiresAt = Date.parse(requireText(input, "expiresAt"));
    if (Number.isNaN(expiresAt) || expiresAt <= cases.fleet.clock()) {
      throw new HttpError(400, "BAD_REQUEST", "expiresAt must be an ISO time in the future");
    }
    alertCase.silencedUntil = new Date(expiresAt).toISOString();
    cases.record(alertCase, "silenced", { reason, expiresAt: alertCase.silencedUntil });
    return { caseId: alertCase.id, reason, expiresAt: alertCase.silencedUntil, version: alertCase.version };
  });

  router.get("/api/norv/alert-occurrences/:occurrenceId/evidence", ({ services, params }) =>
    ok(evidenceRecord(alertCaseStore(services).findOccurrence(params.occurrenceId).occurrence, false)),
  );

  router.post("/api/norv/alert-occurrences/:occurrenceId/evidence/reveal", async ({ services, params, body }) => {
    const input = requireObject(await body());
    const cases = alertCaseStore(services);
    const { alertCase, occurrence } = cases.findOccurrence(params.occurrenceId);
    cases.checkVersion(alertCase, input.expectedVersion);
    const evidence = evidenceRecord(occurrence, true);
    // Revealing protected values is itself part of the case's history.
    cases.record(alertCase, "evidence-revealed", { occurrenceId: occurrence.id });
    return ok(evidence);
  });

  router.get("/api/norv/workspaces/:workspace/members", ({ params }) => {
    requireWorkspace(params.workspace);
    return ok(WORKSPACE_MEMBERS);
  });

  router.get("/api/norv/workspaces/:workspace/alert-views", ({ services, params }) => {
    requireWorkspace(params.workspace);
    return ok(views(services).list);
  });

  router.post("/api/norv/workspaces/:workspace/alert-views", async ({ services, params, body }) => {
    requireWorkspace(params.workspace);
    const state = views(services);
    const view = savedView(requireObject(await body()), `view-${state.next++}`);
    state.list.push(view);
    return ok(view, 201);
  });

  router.put("/api/norv/workspaces/:workspace/alert-views/:viewId", async ({ services, params, body }) => {
    requireWorkspace(params.workspace);
    const state = views(services);
    const index = state.list.findIndex((v) => v.id === params.viewId);
    if (index < 0) throw new HttpError(404, "NOT_FOUND", `No saved view '${params.viewId}'`);
    state.list[index] = savedView(requireObject(await body()), params.viewId);
    return ok(state.list[index]);
  });

  router.delete("/api/norv/workspaces/:workspace/alert-views/:viewId", ({ services, params }) => {
    requireWorkspace(params.workspace);
    const state = views(services);
    const index = state.list.findIndex((v) => v.id === params.viewId);
    if (index < 0) throw new HttpError(404, "NOT_FOUND", `No saved view '${params.viewId}'`);
    state.list.splice(index, 1);
    return noContent();
  });
}

/**
 * The control route that gives a case's occurrences the message a test needs: every
 * occurrence of the case keeps that message as its evidence, its findings unchanged.
 * @param {import("../router.mjs").Router} control
 */
export function registerAlertCaseControl(control) {
  control.post("/__control/alert-cases/:id/evidence", async ({ services, params, body }) => {
    const input = requireObject(await body());
    const message = requireText(input, "message");
    const alertCase = alertCaseStore(services).get(params.id);
    for (const { alert } of alertCase.occurrences) {
      alert.structuredDetails = {
        originalMessage: message,
        validationErrors: alert.structuredDetails?.validationErrors ?? [],
      };
    }
    return ok(alertCase.occurrences.map(occurrenceRecord));
  });
}
