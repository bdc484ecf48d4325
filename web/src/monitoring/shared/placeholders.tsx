import { Skeleton, SkeletonCard } from '@/design-system';

/** Pulsing rows that stand for a table while it loads. */
export function PulsingRows({ count = 3 }: { count?: number }) {
  return (
    <div data-testid="loading-rows" aria-busy="true" className="flex flex-col gap-2">
      {Array.from({ length: count }, (_, index) => (
        <Skeleton key={index} height={36} className="w-full" />
      ))}
    </div>
  );
}

/** Pulsing cards that stand for cards or tiles while they load. */
export function PulsingCards({ count = 3, lines = 2 }: { count?: number; lines?: number }) {
  return (
    <div data-testid="loading-cards" aria-busy="true" className="grid grid-cols-1 gap-4 md:grid-cols-3">
      {Array.from({ length: count }, (_, index) => (
        <SkeletonCard key={index} lines={lines} />
      ))}
    </div>
  );
}
