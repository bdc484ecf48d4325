import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { startAccountService } from "./server.mjs";

describe("account service stand-in", () => {
  let service;
  before(async () => {
    service = await startAccountService({ user: { id: "u-7", email: "e@example.test" }, publishableKey: "pk" });
  });
  after(() => service.close());

  const post = (path, body, headers = {}) =>
    fetch(service.url + path, {
      method: "POST",
      headers: { "content-type": "application/json", ...headers },
      body: JSON.stringify(body),
    });

  it("sends the browser back to the deep link with a relay token that redeems once", async () => {
    const start = await fetch(
      `${service.url}/auth/relay/start?scheme=corvane-norv&redirect=corvane-norv%3A%2F%2Fauth%2Fcallback&next=%2F`,
      { redirect: "manual" },
    );
    assert.equal(start.status, 302);
    const link = new URL(start.headers.get("location"));
    assert.equal(`${link.protocol}//${link.host}${link.pathname}`, "corvane-norv://auth/callback");
    const token = link.searchParams.get("token");

    const first = await post("/api/auth/relay/redeem", { token });
    assert.equal(first.status, 200);
    const envelope = await first.json();
    assert.equal(envelope.ok, true);
    assert.equal(envelope.value.user.email, "e@example.test");
    assert.equal(envelope.value.supabase_url, service.url);
    const claims = JSON.parse(Buffer.from(envelope.value.access_token.split(".")[1], "base64url").toString());
    assert.equal(claims.sub, "u-7");

    const again = await post("/api/auth/relay/redeem", { token });
    assert.equal(again.status, 401);
    assert.deepEqual((await again.json()).error.code, "INVALID_TOKEN");
  });

  it("renews with a rotating refresh token and the publishable key", async () => {
    const { value } = await (await post("/api/auth/relay/redeem", { token: service.mintRelayToken() })).json();
    const path = "/auth/v1/token?grant_type=refresh_token";
    assert.equal((await post(path, { refresh_token: value.refresh_token }, { apikey: "wrong" })).status, 401);
    const renewed = await post(path, { refresh_token: value.refresh_token }, { apikey: "pk" });
    assert.equal(renewed.status, 200);
    const answer = await renewed.json();
    assert.equal(typeof answer.access_token, "string");
    assert.equal(answer.expires_in, 3600);
    assert.notEqual(answer.refresh_token, value.refresh_token);
    assert.equal((await post(path, { refresh_token: value.refresh_token }, { apikey: "pk" })).status, 400);
  });

  it("ends the sessions it signs in afterwards: short-lived tokens that are never renewed", async (t) => {
    // A service of its own: the switch holds for the rest of its life.
    const ending = await startAccountService({ publishableKey: "pk" });
    t.after(() => ending.close());
    const path = `${ending.url}/auth/v1/token?grant_type=refresh_token`;
    const send = (url, body) =>
      fetch(url, {
        method: "POST",
        headers: { "content-type": "application/json", apikey: "pk" },
        body: JSON.stringify(body),
      });
    const signIn = async () =>
      (await (await send(`${ending.url}/api/auth/relay/redeem`, { token: ending.mintRelayToken() })).json()).value;
    const earlier = await signIn();
    ending.endSessionsAfter(20);
    // The session ends 20 seconds after the service issued it, some time between these two.
    const issuedFrom = Math.floor(Date.now() / 1000);
    const later = await signIn();
    const issuedBy = Math.ceil(Date.now() / 1000);
    assert.ok(
      later.expires_at >= issuedFrom + 20 && later.expires_at <= issuedBy + 20,
      `expires_at ${later.expires_at} outside ${issuedFrom + 20}..${issuedBy + 20}`,
    );
    const claims = JSON.parse(Buffer.from(later.access_token.split(".")[1], "base64url").toString());
    assert.equal(claims.exp, later.expires_at);
    // Neither the token issued before nor the one after is renewed any more.
    for (const { refresh_token } of [earlier, later]) {
      const refused = await send(path, { refresh_token });
      assert.equal(refused.status, 400);
      assert.equal((await refused.json()).error_code, "refresh_token_not_found");
    }
  });

  describe("the feedback function", () => {
    const report = {
      category: "bug",
      message: "The <b>tail</b> froze",
      app: "Norv",
      appVersion: "1.0.0",
      os: "linux",
      route: "/alerts",
      installId: "install-1",
      diagnostics: { includeScreenshot: false, includeLogs: false },
    };
    const send = (body, headers = { apikey: "pk", origin: "norv://app" }) =>
      post("/functions/v1/issue-forward", body, headers);

    it("turns a report into an issue whose page shows it, escaped", async () => {
      const answer = await send(report);
      assert.equal(answer.status, 200);
      assert.equal(answer.headers.get("access-control-allow-origin"), "norv://app");
      const { issueUrl } = await answer.json();
      assert.match(issueUrl, new RegExp(`^${service.url}/issues/\\d+$`));
      const page = await (await fetch(issueUrl)).text();
      assert.match(page, /The &lt;b&gt;tail&lt;\/b&gt; froze/);
      assert.deepEqual(service.feedback.issues.at(-1), report);
    });

    it("answers the page's preflight and refuses other sites", async () => {
      const preflight = (origin) =>
        fetch(`${service.url}/functions/v1/issue-forward`, {
          method: "OPTIONS",
          headers: { origin, "access-control-request-method": "POST", "access-control-request-headers": "apikey" },
        });
      const allowed = await preflight("norv://app");
      assert.equal(allowed.status, 204);
      assert.equal(allowed.headers.get("access-control-allow-headers"), "apikey");
      assert.equal((await preflight("https://evil.example")).status, 403);
      assert.equal((await send(report, { apikey: "pk", origin: "https://evil.example" })).status, 403);
    });

    for (const [what, body, headers, status] of [
      ["a wrong key", report, { apikey: "wrong" }, 401],
      ["an unknown category", { ...report, category: "rant" }, undefined, 400],
      ["a short message", { ...report, message: " too short " }, undefined, 400],
      ["a body that is not an object", [report], undefined, 400],
    ]) {
      it(`refuses ${what}`, async () => {
        const before = service.feedback.issues.length;
        assert.equal((await send(body, headers)).status, status);
        assert.equal(service.feedback.issues.length, before);
      });
    }

    it("points issue addresses at another host when told to", async () => {
      service.feedback.issueBase = "https://issues.example.test";
      try {
        const { issueUrl } = await (await send(report)).json();
        assert.match(issueUrl, /^https:\/\/issues\.example\.test\/issues\/\d+$/);
      } finally {
        service.feedback.issueBase = undefined;
      }
    });
  });
});
