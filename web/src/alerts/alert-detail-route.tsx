'use client';

import { useDetailRouteId } from '@/frame';

// Placeholder until the detail screen is built: it shows which id the address names.
export function AlertDetailRoute() {
  const id = useDetailRouteId('alerts');
  return (
    <main className="p-6" data-detail-route="alerts">
      <h1 className="text-lg font-semibold">Alert</h1>
      <p data-detail-id>{id ?? 'No id in the address.'}</p>
    </main>
  );
}
