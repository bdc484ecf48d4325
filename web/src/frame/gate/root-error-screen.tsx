'use client';

import { useEffect } from 'react';
import { ErrorState } from '@/design-system';

export interface RootErrorScreenProps {
  error: Error & { digest?: string };
  reset: () => void;
}

/** Shown when rendering a route's page throws; its retry renders the route again. */
export function RootErrorScreen({ error, reset }: RootErrorScreenProps) {
  useEffect(() => {
    console.error(error);
  }, [error]);
  return <ErrorState className="min-h-[50vh]" onRetry={reset} />;
}
