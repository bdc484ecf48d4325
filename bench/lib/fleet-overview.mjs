// What the fleet overview benchmarks share: the enlarged fleet, the test for a fully
// rendered overview, and the in-page watcher that times it from the navigation start.
import { existsSync, statSync } from "node:fs";
import { join } from "node:path";

import { WEB_OUT } from "./web-export.mjs";

export const FLEET_SIZES = [12, 200];
// The time the overview may take, by fleet size.
export const TARGET_MS = { 12: 400, 200: 1000 };

// The stand-in Bridge's interfaces repeated to the wanted size, each copy with its own
// id and name so that React keys and graph node ids stay unique.
export function expandFleet(interfaces, size) {
  return Array.from({ length: size }, (_, i) => {
    const item = interfaces[i % interfaces.length];
    return { ...item, id: `${item.id}-${i}`, name: `${item.name} ${i + 1}` };
  });
}

// Runs in the page. Resolves with performance.now() (milliseconds since the navigation
// started) at the first animation frame in which the overview is on screen as the user
// sees it: the card grid holding the whole fleet with its drawn cards laid out (a large
// fleet's grid draws only the cards near the viewport), and the graph fitted into view
// with every interface that lies wholly inside the view drawn as four shown nodes and
// three drawn edges (the graph draws only what is in view). Rejects after the time-out.
export function watchFleetOverview(size, timeoutMs) {
  const ROW = 245;
  let reason = "nothing checked yet";
  const not = (why) => {
    reason = why;
    return false;
  };
  const isRendered = () => {
    const grid = document.querySelector('[data-testid="interface-card-grid"]');
    if (!grid || Number(grid.dataset.total) !== size)
      return not(`card grid of ${grid?.dataset.total}`);
    const cards = grid.querySelectorAll('[data-testid="interface-card"]');
    if (cards.length === 0) return not("no cards");
    for (const card of cards)
      if (card.getClientRects().length === 0) return not("a card not laid out");
    const viewport = document.querySelector(".react-flow__viewport");
    const pane = document.querySelector(".react-flow");
    if (!viewport || !pane) return not("no graph");
    const matrix = new DOMMatrixReadOnly(getComputedStyle(viewport).transform);
    if (matrix.isIdentity) return not("graph not fitted");
    const zoom = matrix.a;
    const top = -matrix.f / zoom;
    const bottom = (pane.clientHeight - matrix.f) / zoom;
    // Rows span from the channel node (8 units above the row) to the observer's bottom.
    let wholeRows = 0;
    for (let row = 0; row < size; row += 1) {
      if (ROW * row - 8 >= top && ROW * row + 125 + 74 <= bottom)
        wholeRows += 1;
    }
    const nodes = document.querySelectorAll(".react-flow__node");
    if (nodes.length < wholeRows * 4 || nodes.length === 0)
      return not(`${nodes.length} nodes for ${wholeRows} rows in view`);
    for (const node of nodes) {
      if (getComputedStyle(node).visibility !== "visible")
        return not("a hidden node");
      if (node.offsetWidth === 0 || node.offsetHeight === 0)
        return not("a node of no size");
    }
    const edges = document.querySelectorAll(".react-flow__edge");
    if (edges.length < wholeRows * 3)
      return not(`${edges.length} edges for ${wholeRows} rows in view`);
    for (const edge of edges) {
      if (!edge.querySelector("path.react-flow__edge-path")?.getAttribute("d"))
        return not("an edge without a path");
    }
    return true;
  };
  return new Promise((resolve, reject) => {
    const deadline = performance.now() + timeoutMs;
    const check = () => {
      if (isRendered()) resolve(performance.now());
      else if (performance.now() > deadline)
        reject(
          new Error(
            `the overview of ${size} interfaces did not render: ${reason}`,
          ),
        );
      else requestAnimationFrame(check);
    };
    requestAnimationFrame(check);
  });
}

// Runs in the page. Answers the paths of the script files the page has loaded so far: the
// sources of its script elements (the start-up chunks and every chunk loaded since, which
// the bundler's runtime adds as script elements), with the resource timing's script entries
// where the engine keeps them. The real window serves the page from its own scheme, for
// which WebKit records no resource timing, so the elements are what counts there. Scripts
// marked nomodule are left out: a browser with modules never fetches them.
export function loadedScriptPaths() {
  const paths = new Set();
  const add = (address) => {
    const url = new URL(address, location.href);
    if (url.origin === location.origin) paths.add(url.pathname);
  };
  for (const script of document.querySelectorAll("script[src]"))
    if (!script.noModule) add(script.src);
  for (const entry of performance.getEntriesByType("resource"))
    if (entry.initiatorType === "script" || /\.js(\?|$)/.test(entry.name))
      add(entry.name);
  return [...paths];
}

// The bytes and count of the loaded script files, their sizes read from the web export on
// disk (the files the executable packs and the Chromium runs serve), as the engine parses
// them. Inline scripts are not counted.
export function scriptBytes(paths) {
  let bytes = 0;
  let files = 0;
  for (const path of paths) {
    const file = join(WEB_OUT, path.replace(/^\/+/, ""));
    if (!existsSync(file))
      throw new Error(`the page loaded ${path}, which the export lacks`);
    bytes += statSync(file).size;
    files += 1;
  }
  return { bytes, files };
}

export function formatScriptBytes({ bytes, files }) {
  return `${(bytes / 1024).toFixed(0)} KiB of script in ${files} files`;
}
