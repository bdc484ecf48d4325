// Pushes a burst of "AlertReceived" messages through a SignalR JSON hub into the
// app store of a page in Chromium, through the real client library and the
// client core's hub client, and prints the rate and the longest main-thread task.
//
// The stand-in Bridge raises alerts one control request at a time, far slower
// than the burst needs, so this bench serves its own small hub: negotiate, the
// JSON handshake and invocations, which is all the page's client takes.
//
//   npm run bench:hub [-- --count 10000]
import { createServer } from 'node:http';
import { WebSocketServer } from 'ws';

import { bundleForPage, countArgument, launchChromium, shellStandIn } from './support.mjs';

const RECORD_SEPARATOR = '\u001e';

function alertFrame(sequence) {
  const alert = {
    id: `bench-${sequence}`,
    severity: ['critical', 'error', 'warning', 'info'][sequence % 4],
    timestamp: new Date(Date.UTC(2026, 5, 30, 10, 0, 0, sequence)).toISOString(),
    interfaceId: 'epic-adt',
    interfaceName: 'Epic ADT → EMPI',
    summary: `PV1.3 is empty for an inpatient visit (${sequence})`,
    errorCount: 1,
    acknowledged: false,
    messageType: 'ADT^A01',
    standard: 'HL7 v2',
    sendingApplication: 'EPICADT',
    alertKind: 'validation_failure',
  };
  return JSON.stringify({ type: 1, target: 'AlertReceived', arguments: [alert] }) + RECORD_SEPARATOR;
}

/**
 * The page and the hub on one loopback origin: "/" is a page whose stand-in
 * shell answers the Bridge connection with this origin, "/core.js" the bundle.
 */
async function startBenchServer(bundle) {
  let origin = '';
  let client = null;
  let connected = () => undefined;
  const clientConnected = new Promise((resolve) => (connected = resolve));
  const server = createServer((request, response) => {
    const url = new URL(request.url ?? '/', 'http://127.0.0.1');
    if (request.method === 'POST' && url.pathname === '/hubs/norv/negotiate') {
      response.writeHead(200, { 'Content-Type': 'application/json' });
      response.end(
        JSON.stringify({
          negotiateVersion: 1,
          connectionId: 'bench',
          connectionToken: 'bench-token',
          availableTransports: [{ transport: 'WebSockets', transferFormats: ['Text'] }],
        }),
      );
    } else if (url.pathname === '/core.js') {
      response.writeHead(200, { 'Content-Type': 'text/javascript; charset=utf-8' });
      response.end(bundle);
    } else if (url.pathname === '/') {
      response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      response.end(`<!doctype html><meta charset="utf-8"><title>hub bench</title>
        <script>${shellStandIn(origin)}</script><script src="/core.js"></script>`);
    } else {
      response.writeHead(404).end();
    }
  });
  const wss = new WebSocketServer({ noServer: true });
  server.on('upgrade', (request, socket, head) => {
    wss.handleUpgrade(request, socket, head, (ws) => {
      ws.once('message', () => {
        // The handshake request; the empty object accepts it.
        ws.send(`{}${RECORD_SEPARATOR}`);
        client = ws;
        connected();
      });
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
  return {
    origin,
    clientConnected,
    burst(count) {
      for (let sequence = 1; sequence <= count; sequence += 1) client.send(alertFrame(sequence));
    },
    close: async () => {
      for (const ws of wss.clients) ws.terminate();
      wss.close();
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

async function main() {
  const count = countArgument();
  const bench = await startBenchServer(await bundleForPage('src/client-core/index.ts', '__clientCore'));
  const chromium = await launchChromium();
  try {
    const page = await chromium.context.newPage();
    await page.goto(bench.origin + '/');
    // Wire the hub into the store as the root component does, and watch for long tasks.
    await page.evaluate((expected) => {
      const core = window.__clientCore;
      const longTasks = [];
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) longTasks.push(entry.duration);
      }).observe({ type: 'longtask', buffered: true });
      let received = 0;
      let firstAt = 0;
      window.__benchDone = new Promise((resolve) => {
        core.onNorvEvent((event) => {
          if (event.type !== 'new_alert') return;
          if (received === 0) firstAt = performance.now();
          core.useNorvStore.getState().addAlert(event.alert);
          received += 1;
          if (received === expected) {
            const lastAt = performance.now();
            // Let the observer report the tasks that just ended.
            setTimeout(
              () =>
                resolve({
                  received,
                  storeSize: core.useNorvStore.getState().alerts.length,
                  newestId: core.useNorvStore.getState().alerts[0]?.id,
                  elapsedMs: lastAt - firstAt,
                  longTasks,
                }),
              100,
            );
          }
        });
      });
      return core.startConnection();
    }, count);
    await bench.clientConnected;

    const sentAt = performance.now();
    bench.burst(count);
    const result = await page.evaluate(() => window.__benchDone);
    const wallMs = performance.now() - sentAt;

    const longest = result.longTasks.length ? Math.max(...result.longTasks) : 0;
    const rate = (messages, ms) => Math.round((messages / ms) * 1000).toLocaleString('en-US');
    console.log(`AlertReceived messages:     ${count.toLocaleString('en-US')}`);
    console.log(
      `in the app store:           ${result.storeSize.toLocaleString('en-US')} (newest ${result.newestId})`,
    );
    console.log(`first to last in the page:  ${result.elapsedMs.toFixed(0)} ms`);
    console.log(`messages per second:        ${rate(result.received, result.elapsedMs)} (page)`);
    console.log(`                            ${rate(result.received, wallMs)} (from the first send)`);
    console.log(`long tasks (over 50 ms):    ${result.longTasks.length}`);
    // The observer reports only tasks over 50 ms.
    console.log(
      `longest main-thread task:   ${result.longTasks.length ? `${longest.toFixed(0)} ms` : 'none over 50 ms reported'}`,
    );
    console.log('target: at least 5,000 messages per second, no task over 50 ms');
  } finally {
    await chromium.close();
    await bench.close();
  }
}

await main();
