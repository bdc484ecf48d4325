import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll } from 'vitest';
import { launchChromium, type ChromiumSession } from './chromium';
import { installShell, type StandInAnswer } from './shell-stand-in';
import { startStandInBridge, type StandInBridge } from './standin-bridge';
import { startStaticServer, type StaticServer } from './static-server';
import { WEB_OUT } from './web-out';

/** A signed-in user's session as the shell serves it. */
export const SIGNED_IN_SESSION = {
  access_token: 'token',
  expires_at: Math.floor(Date.now() / 1000) + 3600,
  user: { id: 'u1', email: 'ops@example.org', email_verified: true, created_at: '2025-01-01T00:00:00Z' },
};

export interface StandInSuite {
  readonly server: StaticServer;
  readonly bridge: StandInBridge;
  readonly browser: ChromiumSession;
  /**
   * A new page with the stand-in shell (the first-start welcome already seen), at `path`
   * when one is given. Pages are closed after each test.
   */
  open(path?: string): Promise<Page>;
}

/**
 * The export served on loopback, a stand-in Bridge started with `bridgeEnv` and Chromium,
 * for the tests of one file: started before them and stopped after them. The shell answers
 * with `session` (signed in unless null) and the stand-in Bridge's address.
 */
export function defineStandInSuite(
  bridgeEnv: Record<string, string>,
  { session = SIGNED_IN_SESSION }: { session?: unknown } = {},
): StandInSuite {
  let server: StaticServer | undefined;
  let bridge: StandInBridge | undefined;
  let browser: ChromiumSession | undefined;
  const pages: Page[] = [];
  const started = <T>(value: T | undefined): T => {
    if (value === undefined) throw new Error('the stand-in suite has not started yet');
    return value;
  };

  beforeAll(async () => {
    [server, bridge, browser] = await Promise.all([
      startStaticServer(WEB_OUT),
      startStandInBridge(bridgeEnv),
      launchChromium(),
    ]);
  });

  afterEach(async () => {
    for (const page of pages.splice(0)) await page.close();
  });

  afterAll(async () => {
    await browser?.close();
    await bridge?.stop();
    await server?.close();
  });

  return {
    get server() {
      return started(server);
    },
    get bridge() {
      return started(bridge);
    },
    get browser() {
      return started(browser);
    },
    async open(path?: string) {
      const page = await started(browser).context.newPage();
      pages.push(page);
      await page.addInitScript(() => window.localStorage.setItem('corvane:norv:first-visit-seen', '1'));
      const answers: Record<string, StandInAnswer> = {
        get_session: { value: session },
        get_bridge_connection: { value: { mode: 'sidecar', apiBase: started(bridge).base } },
        retry_bridge: { value: null },
        append_diagnostics_log: { value: null },
      };
      await installShell(page, { answers });
      if (path !== undefined) await page.goto(started(server).origin + path);
      return page;
    },
  };
}
