// Streams a long chat answer, one NDJSON delta per line and unpaced, into the
// assistant store of a page in Chromium with the active thread's last message
// on screen, and prints the deltas applied per second, the longest main-thread
// task and how often the threads were written to local storage.
//
// The stand-in Bridge paces its answers like a model, so this bench serves its
// own small chat endpoint beside the page.
//
//   npm run bench:chat [-- --count 10000]
import { createServer } from 'node:http';

import { bundleForPage, countArgument, launchChromium, shellStandIn } from './support.mjs';

/** The page, its bundle and the chat endpoint on one loopback origin. */
async function startBenchServer(bundle, count) {
  let origin = '';
  const server = createServer((request, response) => {
    const url = new URL(request.url ?? '/', 'http://127.0.0.1');
    if (request.method === 'POST' && url.pathname === '/api/ai/chat-stream') {
      request.resume();
      response.writeHead(200, { 'Content-Type': 'application/x-ndjson; charset=utf-8' });
      const lines = [];
      for (let i = 0; i < count; i += 1) lines.push(JSON.stringify({ delta: `word${i % 100} ` }));
      lines.push(JSON.stringify({ done: true, tokensUsed: count }));
      response.end(lines.join('\n') + '\n');
    } else if (url.pathname === '/bench.js') {
      response.writeHead(200, { 'Content-Type': 'text/javascript; charset=utf-8' });
      response.end(bundle);
    } else if (url.pathname === '/') {
      response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      response.end(`<!doctype html><meta charset="utf-8"><title>chat bench</title>
        <body><script>${shellStandIn(origin)}</script><script src="/bench.js"></script></body>`);
    } else {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
  return {
    origin,
    close: async () => {
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

async function main() {
  const count = countArgument();
  const bench = await startBenchServer(
    await bundleForPage('bench/chat-stream-scenario.tsx', '__chatBench'),
    count,
  );
  const chromium = await launchChromium();
  try {
    const page = await chromium.context.newPage();
    const pageErrors = [];
    page.on('pageerror', (error) => pageErrors.push(error.message));
    await page.goto(bench.origin + '/');
    if (pageErrors.length > 0) throw new Error(`The bench page failed: ${pageErrors.join('; ')}`);
    const result = await page.evaluate(() => window.__chatBench.runChat());
    const expectedLength = Array.from({ length: count }, (_, i) => `word${i % 100} `).join('').length;
    const longest = result.longTasks.length ? Math.max(...result.longTasks) : 0;
    console.log(`deltas streamed:            ${count.toLocaleString('en-US')}`);
    console.log(
      `answer in the store:        ${result.answerLength.toLocaleString('en-US')} characters` +
        ` (expected ${expectedLength.toLocaleString('en-US')}), rendered ${result.renderedLength.toLocaleString('en-US')}`,
    );
    if (result.lastError) console.log(`failure:                    ${result.lastError}`);
    console.log(`submit to final write:      ${result.elapsedMs.toFixed(0)} ms`);
    console.log(
      `deltas applied per second:  ${Math.round((count / result.elapsedMs) * 1000).toLocaleString('en-US')}`,
    );
    console.log(`long tasks (over 50 ms):    ${result.longTasks.length}`);
    console.log(
      `longest main-thread task:   ${result.longTasks.length ? `${longest.toFixed(0)} ms` : 'none over 50 ms reported'}`,
    );
    console.log(`threads-key writes:         ${result.threadWrites}`);
    console.log('target: at least 2,000 deltas per second, no task over 50 ms, one write');
  } finally {
    await chromium.close();
    await bench.close();
  }
}

await main();
