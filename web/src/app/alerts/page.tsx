import { Suspense } from 'react';
import { AlertQueueScreen } from '@/alerts';

export default function AlertsPage() {
  return (
    <Suspense>
      <AlertQueueScreen />
    </Suspense>
  );
}
