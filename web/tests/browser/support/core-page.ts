import type * as ClientCoreModule from '@/client-core';
import type { Page } from 'playwright-core';
import type { ChromiumSession } from './chromium';
import { installShell } from './shell-stand-in';

export type ClientCore = typeof ClientCoreModule;

/** The page's window with the bundled client core on it. */
export type CoreWindow = Window & { __clientCore: ClientCore };

export interface CorePage {
  page: Page;
  /** Uncaught errors and unhandled rejections the page has seen so far. */
  errors: string[];
}

/**
 * Opens the exported start page with a stand-in shell that points the page at
 * the given Bridge, then loads the client core bundle into it.
 */
export async function openCorePage(
  browser: ChromiumSession,
  origin: string,
  bundle: string,
  apiBase: string,
  localStorageEntries: Record<string, string> = {},
): Promise<CorePage> {
  const page = await browser.context.newPage();
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await installShell(page, {
    answers: { get_bridge_connection: { value: { mode: 'sidecar', apiBase } } },
  });
  await page.addInitScript((entries: Record<string, string>) => {
    window.localStorage.clear();
    for (const [key, value] of Object.entries(entries)) window.localStorage.setItem(key, value);
  }, localStorageEntries);
  await page.goto(origin + '/');
  await page.addScriptTag({ content: bundle });
  return { page, errors };
}
