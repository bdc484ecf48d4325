// Times the data table on 10,000 rows in a simulated DOM: mounting with its first
// page, any work React left for after mounting, sorting a column (on a settled table,
// and right after mounting) and filtering by text. It prints figures and asserts nothing.
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { performance } from 'node:perf_hooks';
import { build } from 'esbuild';
import { JSDOM } from 'jsdom';
import { unstable_IdlePriority, unstable_scheduleCallback } from 'scheduler';

const ROWS = 10_000;
const PAGE_SIZE = 50;
const RUNS = 7;
const TARGET_MS = 100;

const web = fileURLToPath(new URL('..', import.meta.url));
const dom = new JSDOM('<!doctype html><html><body></body></html>', { pretendToBeVisual: true });
for (const name of [
  'window',
  'document',
  'navigator',
  'HTMLElement',
  'HTMLInputElement',
  'Element',
  'Node',
  'Event',
]) {
  Object.defineProperty(globalThis, name, { value: dom.window[name], configurable: true, writable: true });
}
globalThis.requestAnimationFrame = dom.window.requestAnimationFrame.bind(dom.window);
globalThis.getComputedStyle = dom.window.getComputedStyle.bind(dom.window);
process.env.NODE_ENV = 'production';

// Inside node_modules so that the bundle resolves the installed packages.
mkdirSync(join(web, 'node_modules/.cache'), { recursive: true });
const outDir = mkdtempSync(join(web, 'node_modules/.cache/norv-bench-'));
const outFile = join(outDir, 'scenario.mjs');
await build({
  entryPoints: [join(web, 'bench/data-table-scenario.tsx')],
  outfile: outFile,
  bundle: true,
  format: 'esm',
  platform: 'node',
  jsx: 'automatic',
  packages: 'external',
  alias: { '@': join(web, 'src') },
  define: { 'process.env.NODE_ENV': '"production"' },
  logLevel: 'warning',
});
const scenario = await import(pathToFileURL(outFile).href);
rmSync(outDir, { recursive: true, force: true });

function time(fn) {
  const start = performance.now();
  fn();
  return performance.now() - start;
}

// Resolves once React has no work left: its background renders run as scheduler tasks
// of normal priority, which all come before an idle one.
function settle() {
  return new Promise((resolve) => unstable_scheduleCallback(unstable_IdlePriority, () => resolve()));
}

async function timeAsync(fn) {
  const start = performance.now();
  await fn();
  return performance.now() - start;
}

function summarise(label, samples, detail, hasTarget = true) {
  const sorted = [...samples].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  const mark = median <= TARGET_MS ? 'within' : 'OVER';
  const target = hasTarget ? `   (${mark} ${TARGET_MS} ms target)` : '';
  console.log(
    `${label.padEnd(34)} median ${median.toFixed(1).padStart(7)} ms   min ${sorted[0].toFixed(1).padStart(7)} ms   max ${sorted[sorted.length - 1].toFixed(1).padStart(7)} ms${target}${detail ? `   ${detail}` : ''}`,
  );
}

const rows = scenario.makeRows(ROWS);
console.log(
  `Data table, ${ROWS.toLocaleString('en')} rows, page size ${PAGE_SIZE}, ${RUNS} runs each (jsdom, production React)`,
);

// One warm-up pass so module initialisation does not count.
scenario.unmount(scenario.mount(rows, PAGE_SIZE));

const renderTimes = [];
let lastRowCount = 0;
for (let i = 0; i < RUNS; i++) {
  let mounted;
  renderTimes.push(time(() => (mounted = scenario.mount(rows, PAGE_SIZE))));
  lastRowCount = scenario.renderedRowCount(mounted);
  scenario.unmount(mounted);
}
summarise('render first page', renderTimes, `${lastRowCount} rows in the DOM`);

// Whatever React leaves for after the first commit (nothing, unless the table defers work).
const backgroundTimes = [];
for (let i = 0; i < RUNS; i++) {
  const fresh = scenario.mount(rows, PAGE_SIZE);
  backgroundTimes.push(await timeAsync(settle));
  scenario.unmount(fresh);
}
summarise('work left after mounting', backgroundTimes, 'not an interaction', false);

// A click that lands right after mounting, before any work left for later has run.
const earlySortTimes = [];
for (let i = 0; i < RUNS; i++) {
  const fresh = scenario.mount(rows, PAGE_SIZE);
  earlySortTimes.push(time(() => scenario.clickSort(fresh, 'Source')));
  scenario.unmount(fresh);
}
summarise('sort right after mounting', earlySortTimes);

const mounted = scenario.mount(rows, PAGE_SIZE);
await settle();
const sortTimes = [];
for (let i = 0; i < RUNS; i++) {
  // Ascending, then descending: each click re-sorts all rows.
  sortTimes.push(time(() => scenario.clickSort(mounted, i % 2 ? 'Errors' : 'Source')));
}
summarise('sort a column', sortTimes);

const filterTimes = [];
const terms = ['north', 'ORU', 'interface 42', 'riverside', 'A01', 'clinic', 'msg'];
for (let i = 0; i < RUNS; i++) {
  filterTimes.push(time(() => scenario.typeFilter(mounted, terms[i % terms.length])));
}
summarise('filter by text', filterTimes);
scenario.unmount(mounted);
