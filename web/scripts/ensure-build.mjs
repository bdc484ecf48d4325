// Builds the test export (out-galleries: the product's pages plus the component and frame
// galleries) when it is missing or older than its sources, so the browser tests always
// drive the current pages. The product's own export (out) never holds the galleries.
import { spawnSync } from 'node:child_process';
import { existsSync, readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = fileURLToPath(new URL('..', import.meta.url));
const OUT_DIR = 'out-galleries';
const marker = join(root, OUT_DIR, 'index.html');
const inputs = [
  'src',
  'public',
  'next.config.ts',
  'postcss.config.mjs',
  'package-lock.json',
  'tsconfig.json',
];

function newestChange(path) {
  if (!existsSync(path)) return 0;
  const info = statSync(path);
  if (!info.isDirectory()) return info.mtimeMs;
  let newest = info.mtimeMs;
  for (const entry of readdirSync(path)) {
    // Unit tests do not end up in the export.
    if (/\.test\.tsx?$/.test(entry)) continue;
    newest = Math.max(newest, newestChange(join(path, entry)));
  }
  return newest;
}

const builtAt = existsSync(marker) ? statSync(marker).mtimeMs : 0;
const sourcesAt = Math.max(...inputs.map((input) => newestChange(join(root, input))));

if (builtAt >= sourcesAt) {
  console.log(`web/${OUT_DIR} is up to date`);
} else {
  console.log(`Building web/${OUT_DIR} for the browser tests…`);
  const result = spawnSync('npm', ['run', '-s', 'build'], {
    cwd: root,
    stdio: 'inherit',
    env: { ...process.env, NORV_GALLERIES: '1' },
  });
  if (result.status !== 0) process.exit(result.status ?? 1);
}
