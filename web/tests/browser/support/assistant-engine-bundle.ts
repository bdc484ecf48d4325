import { build } from 'esbuild';
import { fileURLToPath } from 'node:url';

const ENTRY = fileURLToPath(new URL('./assistant-engine-entry.tsx', import.meta.url));
const TSCONFIG = fileURLToPath(new URL('../../../tsconfig.json', import.meta.url));

/** Bundles the assistant's engine into one script exposing it as `window.__assistantEngine`. */
export async function bundleAssistantEngine(): Promise<string> {
  const result = await build({
    entryPoints: [ENTRY],
    bundle: true,
    write: false,
    format: 'iife',
    globalName: '__assistantEngine',
    platform: 'browser',
    target: 'es2022',
    jsx: 'automatic',
    tsconfig: TSCONFIG,
    define: { 'process.env.NEXT_PUBLIC_BRIDGE_URL': '""', 'process.env.NODE_ENV': '"production"' },
    logLevel: 'silent',
  });
  const output = result.outputFiles[0];
  if (!output) throw new Error('The assistant engine bundle is empty.');
  return output.text;
}
