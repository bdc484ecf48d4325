'use client';

import { usePathname } from 'next/navigation';

import { detailRouteId } from '@/client-core';

// The id of the detail route the page is showing, read from the address.
export function useDetailRouteId(prefix: string): string | null {
  return detailRouteId(usePathname(), prefix);
}
