/** The address of an alert's detail page; the id is one percent-encoded path segment. */
export function alertDetailHref(alertId: string): string {
  return `/alerts/${encodeURIComponent(alertId)}`;
}
