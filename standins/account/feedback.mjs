// The auth provider's hosted feedback function ("/functions/v1/issue-forward") as the help
// dialog calls it: a report becomes a numbered issue, and the answer names the issue's page,
// which this stand-in also serves.
import { answerPreflight, applyCors } from "../bridge/cors.mjs";

export const FEEDBACK_PATH = "/functions/v1/issue-forward";
const CATEGORIES = new Set(["bug", "feature", "question", "other"]);
const MIN_MESSAGE_LENGTH = 10;

const escapeHtml = (text) =>
  String(text).replace(/[&<>"']/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" })[c]);

function sendJson(response, status, value) {
  const text = JSON.stringify(value);
  response.writeHead(status, { "content-type": "application/json", "content-length": Buffer.byteLength(text) });
  response.end(text);
}

/** Why a report is refused, or null when it is one the dialog could have sent. */
function reportProblem(report) {
  if (typeof report !== "object" || report === null || Array.isArray(report)) return "the body is not an object";
  if (!CATEGORIES.has(report.category)) return "category is not one of bug, feature, question, other";
  if (typeof report.message !== "string" || report.message.trim().length < MIN_MESSAGE_LENGTH)
    return `message needs at least ${MIN_MESSAGE_LENGTH} characters`;
  if (typeof report.installId !== "string" || report.installId === "") return "installId is missing";
  return null;
}

/**
 * The feedback routes. `state.issues` collects the reports taken; `state.issueBase`, when set,
 * is where issue addresses point instead of this service (for example a host the shell does
 * not open).
 */
export function feedbackRoutes({ publishableKey, baseUrl, state }) {
  const issueUrl = (number) => `${state.issueBase ?? baseUrl()}/issues/${number}`;
  return {
    [`OPTIONS ${FEEDBACK_PATH}`]: (request, response) => answerPreflight(request, response),
    [`POST ${FEEDBACK_PATH}`]: (request, response, url, body) => {
      if (!applyCors(request, response)) {
        sendJson(response, 403, { error: "origin not allowed" });
        return;
      }
      if (request.headers.apikey !== publishableKey) {
        sendJson(response, 401, { message: "Invalid API key" });
        return;
      }
      let report;
      try {
        report = JSON.parse(body);
      } catch {
        report = undefined;
      }
      const problem = reportProblem(report);
      if (problem) {
        sendJson(response, 400, { error: problem });
        return;
      }
      state.issues.push(report);
      sendJson(response, 200, { issueUrl: issueUrl(state.issues.length) });
    },
    "GET /issues": (request, response, url) => {
      const number = Number(url.pathname.split("/")[2]);
      const report = Number.isInteger(number) ? state.issues[number - 1] : undefined;
      if (!report) {
        response.writeHead(404, { "content-type": "text/plain" });
        response.end("No such issue");
        return;
      }
      const html = `<!doctype html><meta charset="utf-8"><title>Issue ${number}</title>
<h1>Issue ${number}: ${escapeHtml(report.category)}</h1>
<p>${escapeHtml(report.message)}</p>
<p>${escapeHtml(report.app)} ${escapeHtml(report.appVersion)} on ${escapeHtml(report.os)}, at ${escapeHtml(report.route)}</p>`;
      response.writeHead(200, { "content-type": "text/html; charset=utf-8" });
      response.end(html);
    },
  };
}
