// What the fleet overview benchmarks share: the enlarged fleet, the test for a fully
// rendered overview, and the in-page watcher that times it from the navigation start.

export const FLEET_SIZES = [12, 200];

export const median = (values) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

export const spread = (values) =>
  `${Math.min(...values).toFixed(0)}–${Math.max(...values).toFixed(0)} ms`;

// The stand-in Bridge's interfaces repeated to the wanted size, each copy with its own
// id and name so that React keys and graph node ids stay unique.
export function expandFleet(interfaces, size) {
  return Array.from({ length: size }, (_, i) => {
    const item = interfaces[i % interfaces.length];
    return { ...item, id: `${item.id}-${i}`, name: `${item.name} ${i + 1}` };
  });
}

// Runs in the page. Resolves with performance.now() (milliseconds since the navigation
// started) at the first animation frame in which the overview is fully on screen: one laid
// out card per interface, four graph nodes per interface that the graph no longer hides
// (it hides a node until it knows the node's size), three drawn edges per interface, and
// the graph moved off its initial viewport by fitting itself into view. Rejects after the
// time-out.
export function watchFleetOverview(size, timeoutMs) {
  const isRendered = () => {
    const cards = document.querySelectorAll('[data-testid="interface-card"]');
    if (cards.length !== size) return false;
    for (const card of cards) if (card.getClientRects().length === 0) return false;
    const nodes = document.querySelectorAll(".react-flow__node");
    if (nodes.length !== size * 4) return false;
    for (const node of nodes) {
      if (getComputedStyle(node).visibility !== "visible") return false;
      if (node.offsetWidth === 0 || node.offsetHeight === 0) return false;
    }
    const edges = document.querySelectorAll(".react-flow__edge");
    if (edges.length !== size * 3) return false;
    for (const edge of edges) {
      if (!edge.querySelector("path.react-flow__edge-path")?.getAttribute("d"))
        return false;
    }
    const viewport = document.querySelector(".react-flow__viewport");
    const transform = viewport ? getComputedStyle(viewport).transform : "none";
    return transform !== "none" && transform !== "matrix(1, 0, 0, 1, 0, 0)";
  };
  return new Promise((resolve, reject) => {
    const deadline = performance.now() + timeoutMs;
    const check = () => {
      if (isRendered()) resolve(performance.now());
      else if (performance.now() > deadline)
        reject(new Error(`the overview of ${size} interfaces did not render`));
      else requestAnimationFrame(check);
    };
    requestAnimationFrame(check);
  });
}
