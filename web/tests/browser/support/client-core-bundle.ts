import { build } from 'esbuild';
import { fileURLToPath } from 'node:url';

const ENTRY = fileURLToPath(new URL('../../../src/client-core/index.ts', import.meta.url));

/**
 * Bundles the client core into one script that exposes its exports as
 * `window.__clientCore`, so browser tests can call it inside a real page.
 */
export async function bundleClientCore(): Promise<string> {
  const result = await build({
    entryPoints: [ENTRY],
    bundle: true,
    write: false,
    format: 'iife',
    globalName: '__clientCore',
    platform: 'browser',
    target: 'es2022',
    jsx: 'automatic',
    define: { 'process.env.NEXT_PUBLIC_BRIDGE_URL': '""', 'process.env.NODE_ENV': '"production"' },
    logLevel: 'silent',
  });
  const output = result.outputFiles[0];
  if (!output) throw new Error('The client core bundle is empty.');
  return output.text;
}
