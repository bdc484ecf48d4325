import { lazy, Suspense, type ReactNode } from 'react';
import { cn } from './lib/cn';
import { boundedWords } from './bridge-text';

// The strip sits on first screens such as the fleet overview, whose tiles carry no trend;
// the chart library behind the sparkline is fetched only once a tile draws one.
const Sparkline = lazy(() => import('./sparkline').then((module) => ({ default: module.Sparkline })));

export type KpiTone = 'neutral' | 'success' | 'warning' | 'danger' | 'info' | 'accent';

export interface KpiDelta {
  direction: 'up' | 'down' | 'flat';
  value: ReactNode;
  goodDirection: 'up' | 'down' | 'none';
}

export interface KpiTile {
  id: string;
  label: string;
  value: ReactNode;
  tone?: KpiTone;
  hint?: string;
  icon?: ReactNode;
  lead?: boolean;
  delta?: KpiDelta;
  trend?: readonly number[];
  onClick?: () => void;
}

export interface KpiStripProps {
  tiles: readonly KpiTile[];
  columns?: 3 | 4 | 5;
  variant?: 'tiles' | 'rail';
  className?: string;
}

const GRID: Record<3 | 4 | 5, string> = {
  3: 'grid-cols-1 md:grid-cols-3',
  4: 'grid-cols-2 lg:grid-cols-4',
  5: 'grid-cols-2 md:grid-cols-3 xl:grid-cols-5',
};

const TONE_TEXT: Record<KpiTone, string> = {
  neutral: 'text-text-secondary',
  success: 'text-status-success',
  warning: 'text-status-warning',
  danger: 'text-status-error',
  info: 'text-status-info',
  accent: 'text-accent-current',
};

const TONE_STROKE: Record<KpiTone, string> = {
  neutral: 'rgb(var(--text-secondary))',
  success: 'rgb(var(--status-success))',
  warning: 'rgb(var(--status-warning))',
  danger: 'rgb(var(--status-error))',
  info: 'rgb(var(--status-info))',
  accent: 'rgb(var(--accent-current))',
};

const TONE_BORDER: Partial<Record<KpiTone, string>> = {
  success: 'border-status-success/40',
  warning: 'border-status-warning/40',
  danger: 'border-status-error/40',
};

const DELTA_GLYPH = { up: '▲', down: '▼', flat: '●' } as const;

export function deltaTone(delta: KpiDelta): 'neutral' | 'good' | 'bad' {
  if (delta.direction === 'flat' || delta.goodDirection === 'none') return 'neutral';
  return delta.direction === delta.goodDirection ? 'good' : 'bad';
}

const DELTA_TEXT = { neutral: 'text-text-tertiary', good: 'text-status-success', bad: 'text-status-error' };

export function defaultKpiColumns(tileCount: number): 3 | 4 | 5 {
  return tileCount === 5 ? 5 : 4;
}

/** Holds the sparkline's place while its code loads, so the tile does not shift. */
function TrendPlaceholder({ isLead }: { isLead?: boolean }) {
  return <span aria-hidden className={cn('shrink-0', isLead ? 'h-6 w-24' : 'h-5 w-16')} />;
}

function TileBody({ tile }: { tile: KpiTile }) {
  const tone = tile.tone ?? 'neutral';
  const hasTrend = (tile.trend?.length ?? 0) >= 2;
  return (
    <>
      <div className="flex items-center justify-between gap-2">
        <span className="cv-text-eyebrow truncate">{boundedWords(tile.label)}</span>
        {tile.icon && <span className="flex shrink-0 text-text-tertiary">{tile.icon}</span>}
      </div>
      <div className="flex items-end justify-between gap-2">
        <span
          className={cn(
            'cv-text-display',
            tile.lead ? 'text-[32px] leading-[36px]' : 'text-[24px] leading-[28px]',
            TONE_TEXT[tone],
          )}
        >
          {boundedWords(tile.value)}
        </span>
        {hasTrend && tile.trend && (
          <Suspense fallback={<TrendPlaceholder isLead={tile.lead} />}>
            <Sparkline
              data={tile.trend}
              color={TONE_STROKE[tone]}
              width={tile.lead ? 96 : 64}
              height={tile.lead ? 24 : 20}
              strokeWidth={1.25}
            />
          </Suspense>
        )}
      </div>
      {tile.delta && tone !== 'accent' && (
        <span data-slot="kpi-delta" className={cn('cv-text-caption', DELTA_TEXT[deltaTone(tile.delta)])}>
          {DELTA_GLYPH[tile.delta.direction]} {tile.delta.value}
        </span>
      )}
      {tile.hint && (
        <span className="cv-text-caption truncate text-text-tertiary">{boundedWords(tile.hint)}</span>
      )}
    </>
  );
}

export function KpiStrip({ tiles, columns, variant = 'tiles', className }: KpiStripProps) {
  const columnCount = columns ?? defaultKpiColumns(tiles.length);
  const isRail = variant === 'rail';
  return (
    <div
      data-slot="kpi-strip"
      data-variant={variant}
      className={cn(
        'grid',
        GRID[columnCount],
        isRail
          ? 'divide-x divide-border-subtle overflow-hidden rounded-surface border border-border-subtle bg-linear-to-r from-surface-panel to-surface-raised'
          : 'gap-3',
        className,
      )}
    >
      {tiles.map((tile) => {
        const tone = tile.tone ?? 'neutral';
        const tileClass = cn(
          'flex min-w-0 flex-col gap-1 p-desktop-sm text-left',
          tile.lead && 'col-span-2',
          !isRail && ['rounded-surface border bg-surface-panel', TONE_BORDER[tone] ?? 'border-border-subtle'],
          tile.onClick &&
            'cursor-pointer transition-colors hover:border-accent-current/60 hover:bg-accent-current/5 focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none',
        );
        return tile.onClick ? (
          <button
            key={tile.id}
            type="button"
            data-slot="kpi-tile"
            onClick={tile.onClick}
            className={tileClass}
          >
            <TileBody tile={tile} />
          </button>
        ) : (
          <div key={tile.id} data-slot="kpi-tile" className={tileClass}>
            <TileBody tile={tile} />
          </div>
        );
      })}
    </div>
  );
}
