'use client';

import type { ReactNode } from 'react';
import { RefreshCw } from 'lucide-react';
import type { TimeRange } from '@/client-core';
import { Button, SkeletonCard, SkeletonChart } from '@/design-system';
import { ChoiceButtons, TIME_RANGES } from '../shared/range-buttons';

export interface DashboardTemplateProps {
  title: string;
  description: string;
  children?: ReactNode;
  loading?: boolean;
  empty?: boolean;
  emptyMessage?: string;
  onRefresh?: () => void;
  timeRange: TimeRange;
  onTimeRangeChange: (range: TimeRange) => void;
  /** A line above the body, such as a failed load's notice. */
  notice?: ReactNode;
}

export function DashboardTemplate(props: DashboardTemplateProps) {
  let body: ReactNode;
  if (props.loading) {
    body = (
      <div data-testid="dashboard-loading" aria-busy="true" className="flex flex-col gap-4">
        <div className="grid grid-cols-2 gap-4 lg:grid-cols-4">
          {[0, 1, 2, 3].map((index) => (
            <SkeletonCard key={index} lines={2} />
          ))}
        </div>
        <SkeletonChart height={250} />
        <SkeletonChart height={250} />
      </div>
    );
  } else if (props.empty) {
    body = (
      <p className="py-12 text-center text-desktop-sm text-text-secondary">
        {props.emptyMessage ?? 'No data available for this time range.'}
      </p>
    );
  } else body = props.children;

  return (
    <div className="flex flex-col gap-6 p-6">
      <header className="flex flex-wrap items-start justify-between gap-4">
        <div>
          <h1 className="text-desktop-xl font-semibold text-text-primary">{props.title}</h1>
          <p className="text-desktop-sm text-text-secondary">{props.description}</p>
        </div>
        <div className="flex items-center gap-2">
          <ChoiceButtons
            label="Time range"
            choices={TIME_RANGES}
            value={props.timeRange}
            onChange={props.onTimeRangeChange}
          />
          {props.onRefresh && (
            <Button
              variant="ghost"
              size="sm"
              className="h-8 px-2"
              title="Refresh"
              aria-label="Refresh"
              leftIcon={<RefreshCw aria-hidden size={14} />}
              onClick={props.onRefresh}
            />
          )}
        </div>
      </header>
      {props.notice}
      {body}
    </div>
  );
}
