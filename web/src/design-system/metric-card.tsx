import { ArrowDown, ArrowUp, Minus } from 'lucide-react';
import type { ReactNode } from 'react';
import { Card } from './card';
import { cn } from './lib/cn';
import { Sparkline } from './sparkline';
import { boundedWords } from './bridge-text';

export type Trend = 'up' | 'down' | 'flat';

export interface MetricCardProps {
  label: string;
  value: ReactNode;
  unit?: string;
  trend?: Trend;
  sparklineData?: readonly number[];
  className?: string;
}

// For these metrics a rise is bad news: errors, latency, backlog.
function TrendArrow({ trend }: { trend: Trend }) {
  if (trend === 'up')
    return <ArrowUp role="img" aria-label="Rising" size={14} className="text-status-error" />;
  if (trend === 'down')
    return <ArrowDown role="img" aria-label="Falling" size={14} className="text-status-success" />;
  return <Minus role="img" aria-label="Flat" size={14} className="text-text-tertiary" />;
}

export function MetricCard({ label, value, unit, trend, sparklineData, className }: MetricCardProps) {
  const hasSparkline = (sparklineData?.length ?? 0) >= 2;
  return (
    <Card
      data-slot="metric-card"
      className={cn('flex items-center justify-between gap-3 p-desktop-sm', className)}
    >
      <div className="min-w-0">
        <p className="truncate text-desktop-sm text-text-secondary">{boundedWords(label)}</p>
        <p className="text-desktop-2xl font-semibold text-text-primary tabular-nums">
          {boundedWords(value)}
          {unit && <span className="ml-1 text-desktop-sm font-medium text-text-secondary">{unit}</span>}
        </p>
      </div>
      {(hasSparkline || trend) && (
        <div className="flex shrink-0 items-center gap-2">
          {hasSparkline && sparklineData && <Sparkline data={sparklineData} width={60} height={24} />}
          {trend && <TrendArrow trend={trend} />}
        </div>
      )}
    </Card>
  );
}
