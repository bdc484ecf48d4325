import { createReadStream, existsSync, statSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { extname, join, normalize, sep } from 'node:path';

const MIME_TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.txt': 'text/x-component',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.woff': 'font/woff',
  '.woff2': 'font/woff2',
};

export interface StaticServer {
  origin: string;
  close(): Promise<void>;
}

function isFile(path: string): boolean {
  return existsSync(path) && statSync(path).isFile();
}

// Maps a request path the way the shell's asset handler does: the file itself,
// then "x.html", then "x/index.html".
function resolvePath(root: string, pathname: string): string | null {
  const decoded = decodeURIComponent(pathname);
  const relative = normalize(decoded).replace(/^([/\\])+/, '');
  const base = join(root, relative);
  if (base !== root && !base.startsWith(root + sep)) return null;
  for (const candidate of [base, `${base}.html`, join(base, 'index.html')]) {
    if (isFile(candidate)) return candidate;
  }
  return null;
}

// The export pre-renders each detail route once, under the placeholder id; the shell
// answers the page of any other id with that one, and so does this server.
const DETAIL_PAGE = /^\/(alerts|partners|inspect)\/[^/]+$/;

function resolveDetailPage(root: string, pathname: string): string | null {
  if (!DETAIL_PAGE.test(pathname)) return null;
  const placeholder = join(root, pathname.split('/')[1]!, '_.html');
  return isFile(placeholder) ? placeholder : null;
}

/** Serves a static export on a loopback port. */
export async function startStaticServer(root: string): Promise<StaticServer> {
  const server: Server = createServer((request, response) => {
    const url = new URL(request.url ?? '/', 'http://127.0.0.1');
    const found = resolvePath(root, url.pathname) ?? resolveDetailPage(root, url.pathname);
    const path = found ?? join(root, '404.html');
    const status = found ? 200 : 404;
    if (!isFile(path)) {
      response.writeHead(404).end('Not found');
      return;
    }
    response.writeHead(status, {
      'Content-Type': MIME_TYPES[extname(path)] ?? 'application/octet-stream',
      'Cache-Control': 'no-store',
    });
    createReadStream(path).pipe(response);
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    origin: `http://127.0.0.1:${port}`,
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
