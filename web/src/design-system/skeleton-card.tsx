import { Card } from './card';
import { cn } from './lib/cn';

const BAR = 'animate-pulse rounded-data bg-surface-elevated';

export function SkeletonCard({ lines = 3, className }: { lines?: number; className?: string }) {
  return (
    <Card
      data-slot="skeleton-card"
      role="status"
      aria-label="Loading"
      className={cn('space-y-3 p-desktop-md', className)}
    >
      <div aria-hidden className={cn(BAR, 'h-4 w-1/3')} />
      {Array.from({ length: lines }, (_, index) => (
        <div key={index} aria-hidden className={cn(BAR, 'h-3', index === lines - 1 ? 'w-2/3' : 'w-full')} />
      ))}
    </Card>
  );
}

export function SkeletonChart({ height = 200, className }: { height?: number; className?: string }) {
  return (
    <Card
      data-slot="skeleton-chart"
      role="status"
      aria-label="Loading"
      className={cn('space-y-3 p-desktop-md', className)}
    >
      <div aria-hidden className={cn(BAR, 'h-4 w-1/4')} />
      <div aria-hidden style={{ height }} className={cn(BAR, 'w-full')} />
    </Card>
  );
}
