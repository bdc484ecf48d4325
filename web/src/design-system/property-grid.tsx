import type { ReactNode } from 'react';
import { boundedWords } from './bridge-text';
import { cn } from './lib/cn';

export interface PropertyGridItem {
  id?: string;
  label: string;
  value: ReactNode;
}

export interface PropertyGridProps {
  items: readonly PropertyGridItem[];
  columns?: 2 | 3 | 4;
  className?: string;
}

const GRID = {
  2: 'grid-cols-1 sm:grid-cols-2',
  3: 'grid-cols-1 sm:grid-cols-2 lg:grid-cols-3',
  4: 'grid-cols-1 sm:grid-cols-2 xl:grid-cols-4',
} as const;

function isBlank(value: ReactNode): boolean {
  return (
    value === null ||
    value === undefined ||
    value === false ||
    (typeof value === 'string' && value.trim() === '')
  );
}

export function PropertyGrid({ items, columns = 3, className }: PropertyGridProps) {
  return (
    <dl data-slot="property-grid" className={cn('grid gap-x-6 gap-y-3', GRID[columns], className)}>
      {items.map((item) => (
        <div key={item.id ?? item.label} className="min-w-0">
          <dt className="text-[10px] leading-4 tracking-[0.12em] text-text-tertiary uppercase">
            {item.label}
          </dt>
          <dd className="truncate text-desktop-sm text-text-primary">
            {isBlank(item.value) ? (
              <span className="text-text-tertiary italic">Not observed</span>
            ) : (
              // A value is often a record's own words, which are drawn bounded.
              boundedWords(item.value)
            )}
          </dd>
        </div>
      ))}
    </dl>
  );
}
