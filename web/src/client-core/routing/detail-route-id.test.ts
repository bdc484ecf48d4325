import { describe, expect, it } from 'vitest';

import { detailRouteHref, detailRouteId } from './detail-route-id';

describe('detailRouteId', () => {
  it.each([
    ['/alerts/abc', 'alerts', 'abc'],
    ['/alerts/abc/', 'alerts', 'abc'],
    ['/alerts/a%2Fb%20c', 'alerts', 'a/b c'],
    ['/inspect/msg-1', '/inspect/', 'msg-1'],
    ['/alerts/_', 'alerts', null],
    ['/partners/%5F', 'partners', '_'],
    ['/partners/%5f', 'partners', '_'],
    ['/alerts/', 'alerts', null],
    ['/alerts', 'alerts', null],
    ['/alerts/a/b', 'alerts', null],
    ['/partners/x', 'alerts', null],
    ['/alerts/%E0%A4%A', 'alerts', null],
    [null, 'alerts', null],
  ])('reads %s under %s as %s', (pathname, prefix, expected) => {
    expect(detailRouteId(pathname, prefix)).toBe(expected);
  });

  it.each(['ORU^R01/2026 #7?x=1', '_', '__'])('round-trips the id %j through its href', (id) => {
    expect(detailRouteId(detailRouteHref('partners', id), 'partners')).toBe(id);
  });

  it('escapes only the placeholder id itself', () => {
    expect(detailRouteHref('partners', '_')).toBe('/partners/%5F');
    expect(detailRouteHref('partners', 'a_b')).toBe('/partners/a_b');
  });
});
