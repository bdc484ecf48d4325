import { Suspense } from 'react';
import { AlertWorkspaceScreen } from '@/alerts';

export default function AlertPage() {
  return (
    <Suspense>
      <AlertWorkspaceScreen />
    </Suspense>
  );
}
