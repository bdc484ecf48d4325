// Serves the web export (web/out) over loopback HTTP, for the benchmarks that open it
// in Chromium or MiniBrowser instead of the real window.
import { createReadStream, existsSync, readFileSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join, normalize } from "node:path";
import { fileURLToPath } from "node:url";

// NORV_BENCH_WEB_OUT serves another export instead, such as one built before a change.
export const WEB_OUT =
  process.env.NORV_BENCH_WEB_OUT ??
  fileURLToPath(new URL("../../web/out", import.meta.url));

// The content types the export needs; anything else goes out as octet-stream.
export const CONTENT_TYPES = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".txt": "text/plain",
  ".png": "image/png",
  ".woff2": "font/woff2",
};

/** CONTENT_TYPES less the given extensions, which then go out as octet-stream. */
export const typesWithout = (...extensions) =>
  Object.fromEntries(
    Object.entries(CONTENT_TYPES).filter(
      ([extension]) => !extensions.includes(extension),
    ),
  );

/** Throws unless the export holds `page` (a file under web/out), that is, unless it was built. */
export function requireExport(page) {
  if (!existsSync(join(WEB_OUT, page)))
    throw new Error("build the web first (npm run build in web/)");
}

/**
 * An HTTP server (not yet listening) for the export: "/alerts" answers alerts.html,
 * "/" index.html. `types` maps file extensions to content types; `headScript`, when
 * given, is written at the start of every HTML page's head.
 */
export function serveExport({ types = CONTENT_TYPES, headScript = null } = {}) {
  return createServer((request, response) => {
    const path = normalize(
      decodeURIComponent(new URL(request.url, "http://x").pathname),
    ).replace(/^\/+/, "");
    const file = [
      join(WEB_OUT, path),
      join(WEB_OUT, `${path}.html`),
      join(WEB_OUT, path, "index.html"),
    ].find(
      (candidate) => existsSync(candidate) && statSync(candidate).isFile(),
    );
    if (!file) return response.writeHead(404).end();
    response.writeHead(200, {
      "content-type": types[extname(file)] ?? "application/octet-stream",
    });
    if (headScript && extname(file) === ".html") {
      const page = readFileSync(file, "utf8");
      response.end(page.replace("<head>", `<head>${headScript}`));
    } else {
      createReadStream(file).pipe(response);
    }
  });
}

/** Starts `server` on a free loopback port and answers the port. */
export const listen = (server) =>
  new Promise((resolve) =>
    server.listen(0, "127.0.0.1", () => resolve(server.address().port)),
  );
