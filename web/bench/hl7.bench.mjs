// The HL7 v2 toolkit in Chromium: the rate at which the line parser and tokenizer get
// through a corpus of typical ADT messages, the same corpus with other delimiters declared
// in its headers, and the longest main-thread task while the message viewer mounts a
// 500-segment message (a short message must show every row on the first paint; a long
// one shows every line, drawing in full only the rows near the view).
//
//   npm run bench:hl7
import { loadavg } from 'node:os';

import { bundleForPage, launchChromium } from './support.mjs';

const bundle = await bundleForPage('bench/hl7-scenario.tsx', '__hl7Bench', {
  loader: { '.css': 'empty' },
  logLevel: 'warning',
});

const chromium = await launchChromium({
  profilePrefix: 'norv-bench-hl7-',
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
});
try {
  const page = await chromium.context.newPage();
  await page.setContent('<!doctype html><meta charset="utf-8"><body><div id="root"></div></body>');
  await page.addScriptTag({ content: bundle });

  const rates = await page.evaluate(() => {
    const bench = window.__hl7Bench;
    const corpus = Array.from({ length: 2000 }, (_, index) => bench.adtMessage(index));
    const declared = corpus.map(bench.withDeclaredDelimiters);
    const rate = (messages) => {
      for (let warm = 0; warm < 5; warm += 1) bench.tokenizeAll(messages);
      const samples = [];
      for (let round = 0; round < 15; round += 1) {
        const start = performance.now();
        bench.tokenizeAll(messages);
        samples.push(performance.now() - start);
      }
      samples.sort((a, b) => a - b);
      const median = samples[Math.floor(samples.length / 2)];
      return {
        perSecond: (messages.length / median) * 1000,
        microseconds: (median * 1000) / messages.length,
      };
    };
    return { plain: rate(corpus), declared: rate(declared), bytes: corpus.join('').length / corpus.length };
  });

  const mount = await page.evaluate(async () => {
    const bench = window.__hl7Bench;
    const tasks = [];
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) tasks.push(entry.duration);
    }).observe({ type: 'longtask', buffered: false });
    const short = document.createElement('div');
    document.body.append(short);
    const shortRows = bench.mountViewer(short, bench.adtMessage(1)).rowsOnFirstPaint;
    await new Promise((resolve) => setTimeout(resolve, 200));
    tasks.length = 0;
    const container = document.getElementById('root');
    const startedAt = performance.now();
    const mounted = bench.mountViewer(container, bench.longMessage(500));
    const firstPaintRows = mounted.rowsOnFirstPaint;
    const drawnRows = mounted.rowsDrawnInFull;
    while (container.querySelectorAll('[data-line]').length < 500) {
      await new Promise((resolve) => setTimeout(resolve, 0));
    }
    const allRowsMs = performance.now() - startedAt;
    // The rows near the view are drawn once the page has laid the message out, which on a
    // loaded machine can take longer than a moment: wait until that has happened.
    await new Promise((resolve) => setTimeout(resolve, 1500));
    return {
      shortRows,
      firstPaintRows,
      drawnRows,
      settledRows:
        container.querySelectorAll('[data-line]').length -
        container.querySelectorAll('[data-plain-line]').length,
      allRowsMs,
      longest: tasks.length ? Math.max(...tasks) : 0,
    };
  });

  const fmt = (value, digits = 0) => value.toLocaleString('en-US', { maximumFractionDigits: digits });
  console.log(`HL7 corpus: 2,000 ADT messages of 9 segments, ${fmt(rates.bytes)} bytes each`);
  console.log(
    `  default delimiters:  ${fmt(rates.plain.perSecond)} messages/s (${fmt(rates.plain.microseconds, 2)} µs each; target at least 50,000/s)`,
  );
  console.log(
    `  declared delimiters: ${fmt(rates.declared.perSecond)} messages/s (${fmt(rates.declared.microseconds, 2)} µs each; ` +
      `${fmt(rates.declared.microseconds / rates.plain.microseconds, 2)}x the default, target at most 1.5x)`,
  );
  console.log(
    `Viewer mount, 500 segments: longest task ${fmt(mount.longest, 1)} ms (target 50 ms or less; ` +
      `no task over 50 ms counts as 0), ${mount.firstPaintRows} rows on first paint (${mount.drawnRows} drawn in full, ` +
      `the others plain text until they near the view; ${mount.settledRows} in full once the page settles), ` +
      `all rows in ${fmt(mount.allRowsMs)} ms`,
  );
  console.log(`Short message (9 segments): ${mount.shortRows} of 9 rows on first paint`);
  console.log(
    `Machine load average during the run: ${loadavg()
      .map((value) => value.toFixed(1))
      .join(' ')}`,
  );
} finally {
  await chromium.close();
}
