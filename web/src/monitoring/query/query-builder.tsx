'use client';

import { useMemo, useState, type ReactNode } from 'react';
import {
  Button,
  Card,
  MetricsChart,
  SearchSelect,
  Select,
  SelectItem,
  WaitNotice,
  displayText,
} from '@/design-system';
import { ChoiceButtons } from '../shared/range-buttons';
import { CliDialog } from './cli-dialog';
import {
  cliCommand,
  DEFAULT_QUERY,
  GRANULARITIES,
  METRICS,
  metricLabel,
  QUERY_RANGES,
  type QueryChoice,
  type QueryMetric,
} from './query-model';
import { useInterfaceChoices } from './use-interface-choices';
import { useQueryRunner } from './use-query-runner';

const ALL = '__all__';
const ALL_CHOICES = [{ value: ALL, label: 'All interfaces' }];
const INTERFACE_NOUN = { one: 'interface', many: 'interfaces' };

function Control({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex flex-col gap-1">
      <span className="text-desktop-xs font-medium text-text-secondary">{label}</span>
      {children}
    </div>
  );
}

export function QueryBuilder() {
  const { interfaces, error: interfacesError, retry: retryInterfaces } = useInterfaceChoices();
  const [choice, setChoice] = useState<QueryChoice>(DEFAULT_QUERY);
  const [isCliOpen, setIsCliOpen] = useState(false);
  const interfaceChoices = useMemo(
    () => interfaces.map((item) => ({ value: item.id, label: item.name })),
    [interfaces],
  );
  const runner = useQueryRunner();
  const change = (part: Partial<QueryChoice>) => setChoice((current) => ({ ...current, ...part }));
  const result = runner.result;
  // One copy of the points per answer: the chart thins each series it receives once.
  const chartData = useMemo(
    () => (result?.dataPoints ?? []).map((point) => ({ timestamp: point.bucket, value: point.value })),
    [result],
  );

  return (
    <div className="flex flex-col gap-6 p-6">
      <header>
        <h1 className="text-desktop-xl font-semibold text-text-primary">Query Builder</h1>
        <p className="text-desktop-sm text-text-secondary">
          Build custom analytics queries against your interface data.
        </p>
      </header>
      <Card className="flex flex-col gap-4 p-4">
        <div className="grid grid-cols-1 gap-4 md:grid-cols-2">
          <Control label="Interface">
            <SearchSelect
              ariaLabel="Interface"
              value={choice.interfaceId || ALL}
              onValueChange={(value) => change({ interfaceId: value === ALL ? '' : value })}
              leading={ALL_CHOICES}
              options={interfaceChoices}
              noun={INTERFACE_NOUN}
            />
            {interfacesError && (
              <div
                role="alert"
                className="flex flex-wrap items-center gap-2 text-desktop-sm text-status-error"
              >
                <span>Interfaces could not be read. {interfacesError}</span>
                <Button variant="secondary" size="sm" onClick={retryInterfaces}>
                  Retry
                </Button>
              </div>
            )}
          </Control>
          <Control label="Metric">
            <Select
              ariaLabel="Metric"
              value={choice.metric}
              onValueChange={(value) => change({ metric: value as QueryMetric })}
            >
              {METRICS.map((metric) => (
                <SelectItem key={metric} value={metric}>
                  {metricLabel(metric)}
                </SelectItem>
              ))}
            </Select>
          </Control>
          <Control label="Time Range">
            <ChoiceButtons
              label="Time Range"
              choices={QUERY_RANGES}
              value={choice.range}
              onChange={(range) => change({ range })}
            />
          </Control>
          <Control label="Granularity">
            <ChoiceButtons
              label="Granularity"
              choices={GRANULARITIES}
              value={choice.granularity}
              onChange={(granularity) => change({ granularity })}
            />
          </Control>
        </div>
        <div className="flex flex-wrap gap-2">
          <Button onClick={() => void runner.runQuery(choice)} disabled={runner.isRunning}>
            {runner.isRunning ? 'Running...' : 'Run Query'}
          </Button>
          <Button variant="secondary" onClick={() => setIsCliOpen(true)}>
            CLI Equivalent
          </Button>
          <Button
            variant="secondary"
            loading={runner.isExporting}
            onClick={() => void runner.exportCsv(choice)}
          >
            Export CSV
          </Button>
        </div>
        {runner.isQueryOverdue && <WaitNotice onCancel={runner.cancelQuery} />}
        {runner.isExportStalled && (
          <WaitNotice
            message="The export has stalled: nothing has come from the Bridge for a while. Still waiting…"
            cancelLabel="Cancel export"
            onCancel={runner.cancelExport}
          />
        )}
        {runner.exportResult &&
          (runner.exportResult.isError ? (
            <p role="alert" className="text-desktop-sm text-status-error">
              {runner.exportResult.message}
            </p>
          ) : (
            <p role="status" className="text-desktop-sm text-text-secondary">
              {runner.exportResult.message}
            </p>
          ))}
      </Card>
      {runner.queryError && (
        <p role="alert" className="text-desktop-sm text-status-error">
          {displayText(runner.queryError)}
        </p>
      )}
      {runner.result ? (
        <section className="flex flex-col gap-2">
          <p className="text-desktop-sm text-text-secondary">
            {runner.result.total.toLocaleString()} data points
          </p>
          <MetricsChart
            data={chartData}
            totalPoints={runner.result.total}
            label={metricLabel(runner.lastMetric ?? choice.metric)}
            color="#E8A838"
            height={300}
          />
        </section>
      ) : (
        !runner.isRunning &&
        !runner.queryError && (
          <p className="text-desktop-sm text-text-secondary">
            Configure your query above and click &quot;Run Query&quot; to see results.
          </p>
        )
      )}
      <CliDialog open={isCliOpen} onOpenChange={setIsCliOpen} command={cliCommand(choice)} />
    </div>
  );
}
