'use client';

import { Button, MetricCard, MetricsChart } from '@/design-system';
import { asSentence } from '../shared/format';
import { chartPoints, DASHBOARDS, type DashboardTemplateId } from './dashboard-model';
import { DashboardTemplate } from './dashboard-template';
import { ErrorTopFailing, FleetTopFailing } from './top-failing-table';
import { useDashboard } from './use-dashboard';

export function TemplateDashboard({ template }: { template: DashboardTemplateId }) {
  const spec = DASHBOARDS[template];
  const { range, setRange, document, failure, isLoading, load } = useDashboard(template);
  const data = document?.data;
  const tiles = data ? spec.tiles(data.summary.rows) : [];
  const halfCharts = spec.charts.filter((chart) => !chart.fullWidth);
  const fullCharts = spec.charts.filter((chart) => chart.fullWidth);
  const items = data?.topFailing.items ?? [];

  const notice = failure && !isLoading && (
    <div
      role="alert"
      className="flex flex-wrap items-center gap-3 rounded-data border border-status-error/40 bg-status-error/5 px-3 py-2 text-desktop-sm"
    >
      <span>
        The {failure.range} load failed: {asSentence(failure.message)}
        {document ? ` Showing the last ${document.range} data.` : ''}
      </span>
      <Button size="sm" variant="secondary" onClick={() => void load()}>
        Retry
      </Button>
    </div>
  );

  return (
    <DashboardTemplate
      title={spec.title}
      description={spec.description}
      // Every load shows the placeholders, so a range switch never leaves the previous
      // range's tiles and charts under the newly highlighted button.
      loading={isLoading}
      // A failed load with nothing to show has said so in its notice; the empty sentence
      // would claim the range holds no data.
      empty={!data && !failure}
      onRefresh={() => void load()}
      timeRange={range}
      onTimeRangeChange={setRange}
      notice={notice}
    >
      {data && (
        <div className="flex flex-col gap-6">
          <div
            className={`grid grid-cols-2 gap-4 ${tiles.length === 4 ? 'lg:grid-cols-4' : 'lg:grid-cols-3'}`}
          >
            {tiles.map((tile) => (
              <MetricCard key={tile.label} label={tile.label} value={tile.value} />
            ))}
          </div>
          {halfCharts.length > 0 && (
            <div className={`grid grid-cols-1 gap-6 ${halfCharts.length > 1 ? 'lg:grid-cols-2' : ''}`}>
              {halfCharts.map((chart) => (
                <MetricsChart
                  key={chart.label}
                  label={chart.label}
                  data={chartPoints(data[chart.series])}
                  totalPoints={data[chart.series].total}
                  color={chart.color}
                  height={chart.height}
                />
              ))}
            </div>
          )}
          {fullCharts.map((chart) => (
            <MetricsChart
              key={chart.label}
              label={chart.label}
              data={chartPoints(data[chart.series])}
              totalPoints={data[chart.series].total}
              color={chart.color}
              height={chart.height}
            />
          ))}
          {items.length > 0 && spec.topFailing === 'fleet' && <FleetTopFailing items={items} />}
          {items.length > 0 && spec.topFailing === 'errors' && <ErrorTopFailing items={items} />}
        </div>
      )}
    </DashboardTemplate>
  );
}

export const ADTMonitorDashboard = () => <TemplateDashboard template="adt" />;
export const LabMonitorDashboard = () => <TemplateDashboard template="labs" />;
export const PharmacyMonitorDashboard = () => <TemplateDashboard template="pharmacy" />;
export const FleetOverviewDashboard = () => <TemplateDashboard template="fleet" />;
export const ErrorAnalysisDashboard = () => <TemplateDashboard template="errors" />;
