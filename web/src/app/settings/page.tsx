'use client';

import { Suspense } from 'react';
import { useSearchParams } from 'next/navigation';
import { NorvSettingsPage } from '@/settings';

function SettingsFromAddress() {
  const params = useSearchParams();
  return <NorvSettingsPage tab={params.get('tab')} returnTo={params.get('returnTo')} />;
}

export default function SettingsRoutePage() {
  return (
    <Suspense>
      <SettingsFromAddress />
    </Suspense>
  );
}
