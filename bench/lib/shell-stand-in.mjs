// Stands in for the shell's page objects when a benchmark opens the web export outside
// Norv's window: a signed-in session and the Bridge's address, every other command
// refused as the shell refuses an unknown one.

/** A session for the bench user, valid for an hour from now. */
export const benchSession = () => ({
  access_token: "bench",
  expires_at: Math.floor(Date.now() / 1000) + 3600,
  user: {
    id: "bench",
    email: "bench@example.test",
    email_verified: true,
    created_at: "2025-01-01T00:00:00Z",
  },
});

/** Runs in the page, before its own scripts (a Playwright init script). */
export function installShellStandIn({ apiBase, session }) {
  const answers = {
    get_session: session,
    get_bridge_connection: { mode: "sidecar", apiBase },
  };
  const invoke = (cmd) =>
    cmd in answers
      ? Promise.resolve(answers[cmd])
      : Promise.reject(`Command ${cmd} not found`);
  window.__NORV_INTERNALS__ = { invoke };
  window.__NORV__ = {
    core: { invoke },
    event: { listen: async () => () => undefined },
  };
}

/** The same stand-in as an inline script, for a page served to MiniBrowser. */
export const shellStandInScript = (apiBase) =>
  `<script>(${installShellStandIn})(${JSON.stringify({ apiBase, session: benchSession() })});</script>`;
