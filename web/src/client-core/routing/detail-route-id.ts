// The static export pre-renders each detail route once, under this placeholder id; the
// shell answers every "/<prefix>/<id>" address with that one page, so the real id is read
// from the address rather than from the route's parameters.
export const DETAIL_ROUTE_PLACEHOLDER_ID = '_';

// The id of a one-segment detail address such as "/alerts/a%2Fb" ("a/b"), or null when the
// address is not under the prefix, has more than one segment after it, names the
// placeholder, or holds an escape that does not decode.
export function detailRouteId(pathname: string | null | undefined, prefix: string): string | null {
  if (!pathname) return null;
  const base = `/${prefix.replace(/^\/+|\/+$/g, '')}/`;
  if (!pathname.startsWith(base)) return null;
  const segment = pathname.slice(base.length).replace(/\/$/, '');
  if (segment === '' || segment.includes('/') || segment === DETAIL_ROUTE_PLACEHOLDER_ID) return null;
  try {
    const id = decodeURIComponent(segment);
    return id === '' ? null : id;
  } catch {
    return null;
  }
}

// The address of a detail route for an id, the id encoded as one path segment. An id that
// is the placeholder itself is written escaped ("%5F"): the shell and the static host still
// serve the pre-rendered page for it, while the page reads it as that id, not as "no id".
export function detailRouteHref(prefix: string, id: string): string {
  const segment = id === DETAIL_ROUTE_PLACEHOLDER_ID ? '%5F' : encodeURIComponent(id);
  return `/${prefix.replace(/^\/+|\/+$/g, '')}/${segment}`;
}
