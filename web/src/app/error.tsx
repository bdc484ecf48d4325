'use client';

import { RootErrorScreen } from '@/frame';

export default function RootError({
  error,
  reset,
}: {
  error: Error & { digest?: string };
  reset: () => void;
}) {
  return <RootErrorScreen error={error} reset={reset} />;
}
