import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';

export interface TestBridge {
  base: string;
  requests: { method: string; path: string; body: string }[];
  close(): Promise<void>;
}

const CORS = {
  'Access-Control-Allow-Origin': '*',
  'Access-Control-Allow-Headers': 'Content-Type',
  'Access-Control-Allow-Methods': 'GET, POST, PUT, DELETE',
};

type Route = (request: IncomingMessage, response: ServerResponse, body: string) => void | Promise<void>;

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** A loopback HTTP server answering like the Bridge, with the routes a test needs. */
export async function startTestBridge(routes: Record<string, Route>): Promise<TestBridge> {
  const requests: TestBridge['requests'] = [];
  const server = createServer((request, response) => {
    let body = '';
    request.on('data', (chunk) => (body += String(chunk)));
    request.on('end', () => {
      const url = new URL(request.url ?? '/', 'http://127.0.0.1');
      if (request.method === 'OPTIONS') {
        response.writeHead(204, CORS).end();
        return;
      }
      requests.push({ method: request.method ?? 'GET', path: url.pathname + url.search, body });
      const route = routes[`${request.method} ${url.pathname}`];
      if (!route) {
        response.writeHead(404, { ...CORS, 'Content-Type': 'application/json' });
        response.end(
          JSON.stringify({ success: false, error: { code: 'NOT_FOUND', message: 'No such endpoint' } }),
        );
        return;
      }
      void route(request, response, body);
    });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    base: `http://127.0.0.1:${port}`,
    requests,
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}

export function sendJson(response: ServerResponse, body: unknown, status = 200): void {
  response.writeHead(status, { ...CORS, 'Content-Type': 'application/json' });
  response.end(JSON.stringify(body));
}

/** Writes the byte chunks one by one with a pause between, as a slow stream would. */
export async function sendChunks(response: ServerResponse, chunks: Uint8Array[]): Promise<void> {
  response.writeHead(200, { ...CORS, 'Content-Type': 'application/x-ndjson' });
  for (const chunk of chunks) {
    response.write(chunk);
    await sleep(30);
  }
  response.end();
}
