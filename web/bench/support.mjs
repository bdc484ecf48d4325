// What the Chromium benchmarks share: the browser, the page bundle, the stand-in shell
// and the command line.
import { build } from 'esbuild';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const web = fileURLToPath(new URL('..', import.meta.url));

export const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

/**
 * Starts Debian's Chromium headless with a throw-away profile, named from `profilePrefix`
 * in the temporary folder; `close` ends it and removes the profile.
 */
export async function launchChromium({ profilePrefix = 'norv-bench-chromium-', args = CHROMIUM_ARGS } = {}) {
  const profile = mkdtempSync(join(tmpdir(), profilePrefix));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args,
  });
  return {
    context,
    close: async () => {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

/** The whole number after --count, or 10,000 without one. */
export function countArgument() {
  const index = process.argv.indexOf('--count');
  const value = index >= 0 ? Number(process.argv[index + 1]) : 10_000;
  if (!Number.isInteger(value) || value <= 0) throw new Error('--count takes a positive whole number');
  return value;
}

/**
 * Bundles `entry` (a path under web/) for a production page into one minified script
 * that exposes its exports as `window[globalName]`. `loader` adds esbuild loaders (for
 * entries that import style sheets).
 */
export async function bundleForPage(entry, globalName, { loader, logLevel = 'silent' } = {}) {
  const result = await build({
    entryPoints: [join(web, entry)],
    bundle: true,
    write: false,
    format: 'iife',
    globalName,
    platform: 'browser',
    target: 'es2022',
    jsx: 'automatic',
    minify: true,
    alias: { '@': join(web, 'src') },
    define: { 'process.env.NEXT_PUBLIC_BRIDGE_URL': '""', 'process.env.NODE_ENV': '"production"' },
    loader,
    logLevel,
  });
  return result.outputFiles[0].text;
}

/**
 * A page script standing in for the shell: it answers the Bridge connection with
 * `apiBase` and refuses every other command as the shell refuses an unknown one.
 */
export const shellStandIn = (apiBase) => `window.__NORV__ = { core: { invoke: async (cmd) =>
        cmd === 'get_bridge_connection' ? { mode: 'sidecar', apiBase: ${JSON.stringify(apiBase)} }
        : Promise.reject('Command ' + cmd + ' not found') } };`;
