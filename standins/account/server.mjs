// A stand-in for the account service (relay page and redeem endpoint) and the auth
// provider's token endpoint and feedback function, on loopback, for tests of the shell's
// sign-in and the help dialog.
import { createHmac, randomBytes } from "node:crypto";
import { createServer } from "node:http";
import { feedbackRoutes } from "./feedback.mjs";

const base64url = (data) => Buffer.from(data).toString("base64url");

/** An HS256 JWT whose "sub" is the user's id. */
export function signJwt(claims, secret) {
  const head = base64url(JSON.stringify({ alg: "HS256", typ: "JWT" }));
  const body = base64url(JSON.stringify(claims));
  const signature = createHmac("sha256", secret).update(`${head}.${body}`).digest("base64url");
  return `${head}.${body}.${signature}`;
}

const newToken = () => randomBytes(18).toString("base64url");

function readBody(request) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    request.on("data", (chunk) => {
      size += chunk.length;
      if (size > 64 * 1024) {
        reject(new Error("body too large"));
        request.destroy();
        return;
      }
      chunks.push(chunk);
    });
    request.on("end", () => resolve(Buffer.concat(chunks).toString("utf8")));
    request.on("error", reject);
  });
}

function sendJson(response, status, value) {
  const text = JSON.stringify(value);
  response.writeHead(status, { "content-type": "application/json", "content-length": Buffer.byteLength(text) });
  response.end(text);
}

/**
 * Starts the stand-in on 127.0.0.1. Options: port (0 picks a free one), user ({ id, email }),
 * publishableKey, accessLifetime (seconds). Every request is recorded in `requests`.
 */
export async function startAccountService(options = {}) {
  let user = options.user ?? { id: "user-1", email: "ada@example.test" };
  const publishableKey = options.publishableKey ?? "stand-in-publishable-key";
  let accessLifetime = options.accessLifetime ?? 3600;
  // Set by `endSessionsAfter`: every renewal is refused, as when the account's sign-in was revoked.
  let isRenewalRefused = false;
  const secret = randomBytes(32);
  const relayTokens = new Set();
  const refreshTokens = new Set();
  const requests = [];
  let baseUrl = "";

  const issue = () => {
    const now = Math.floor(Date.now() / 1000);
    const refreshToken = newToken();
    refreshTokens.add(refreshToken);
    return {
      access_token: signJwt({ sub: user.id, email: user.email, iat: now, exp: now + accessLifetime }, secret),
      refresh_token: refreshToken,
      expires_at: now + accessLifetime,
    };
  };

  const feedback = { issues: [], issueBase: undefined };

  const routes = {
    ...feedbackRoutes({ publishableKey, baseUrl: () => baseUrl, state: feedback }),
    "GET /auth/relay/start": (request, response, url) => {
      // The real page signs the user in first; here the user is always signed in.
      const redirect = url.searchParams.get("redirect");
      if (!redirect) {
        sendJson(response, 400, { ok: false, error: { code: "BAD_REQUEST", message: "redirect is required" } });
        return;
      }
      const token = newToken();
      relayTokens.add(token);
      const target = new URL(redirect);
      target.searchParams.set("token", token);
      response.writeHead(302, { location: target.href, "content-type": "text/html" });
      response.end(`<a href="${target.href}">Return to Norv</a>`);
    },
    "POST /api/auth/relay/redeem": (request, response, url, body) => {
      let token;
      try {
        token = JSON.parse(body).token;
      } catch {
        sendJson(response, 400, { ok: false, error: { code: "BAD_REQUEST", message: "Body is not JSON" } });
        return;
      }
      // Relay tokens are single use.
      if (typeof token !== "string" || !relayTokens.delete(token)) {
        sendJson(response, 401, { ok: false, error: { code: "INVALID_TOKEN", message: "Relay token is invalid" } });
        return;
      }
      const value = {
        ...issue(),
        user: { id: user.id, email: user.email, email_verified: true, created_at: "2026-01-01T00:00:00Z" },
        supabase_url: baseUrl,
        supabase_publishable_key: publishableKey,
      };
      sendJson(response, 200, { ok: true, value });
    },
    "POST /auth/v1/token": (request, response, url, body) => {
      if (url.searchParams.get("grant_type") !== "refresh_token") {
        sendJson(response, 400, { error_code: "unsupported_grant_type", msg: "Unsupported grant type" });
        return;
      }
      if (request.headers.apikey !== publishableKey) {
        sendJson(response, 401, { message: "Invalid API key" });
        return;
      }
      let refreshToken;
      try {
        refreshToken = JSON.parse(body).refresh_token;
      } catch {
        refreshToken = undefined;
      }
      // Refresh tokens rotate: each one is good for one renewal.
      if (typeof refreshToken !== "string" || !refreshTokens.delete(refreshToken) || isRenewalRefused) {
        sendJson(response, 400, { error_code: "refresh_token_not_found", msg: "Invalid Refresh Token" });
        return;
      }
      const issued = issue();
      sendJson(response, 200, { ...issued, token_type: "bearer", expires_in: accessLifetime, user });
    },
  };

  const server = createServer(async (request, response) => {
    const url = new URL(request.url ?? "/", "http://127.0.0.1");
    let body = "";
    try {
      body = await readBody(request);
    } catch {
      sendJson(response, 413, { ok: false, error: { code: "TOO_LARGE", message: "Body too large" } });
      return;
    }
    requests.push({ method: request.method, path: url.pathname, search: url.search, headers: request.headers, body });
    // An issue's page is the one route with a parameter: "/issues/<number>".
    const routePath = url.pathname.startsWith("/issues/") ? "/issues" : url.pathname;
    const route = routes[`${request.method} ${routePath}`];
    if (!route) {
      sendJson(response, 404, { ok: false, error: { code: "NOT_FOUND", message: "Not found" } });
      return;
    }
    route(request, response, url, body);
  });

  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(options.port ?? 0, "127.0.0.1", resolve);
  });
  const address = server.address();
  baseUrl = `http://127.0.0.1:${typeof address === "object" && address ? address.port : 0}`;

  return {
    url: baseUrl,
    requests,
    /** The feedback reports taken, and `issueBase`, where issue addresses point when set. */
    feedback,
    /** Signs a different account in from now on, as when another person uses the relay page. */
    setUser(next) {
      user = next;
    },
    /**
     * Makes every session end as an expired one: tokens issued from now on live `seconds`, and
     * no token is renewed any more, so the shell reports the session expired once its token's
     * time is up.
     */
    endSessionsAfter(seconds) {
      accessLifetime = seconds;
      isRenewalRefused = true;
    },
    /** Mints a relay token as the relay page would after sign-in. */
    mintRelayToken() {
      const token = newToken();
      relayTokens.add(token);
      return token;
    },
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}
