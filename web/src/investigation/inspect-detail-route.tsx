'use client';

import { useDetailRouteId } from '@/frame';

// Placeholder until the detail screen is built: it shows which id the address names.
export function InspectDetailRoute() {
  const id = useDetailRouteId('inspect');
  return (
    <main className="p-6" data-detail-route="inspect">
      <h1 className="text-lg font-semibold">Message</h1>
      <p data-detail-id>{id ?? 'No id in the address.'}</p>
    </main>
  );
}
