'use client';

import { useState } from 'react';
import { Play } from 'lucide-react';
import type { ReportSchedule } from '@/client-core';
import {
  Button,
  Card,
  DataTable,
  Input,
  Select,
  SelectItem,
  type DataTableColumn,
  displayText,
} from '@/design-system';
import { formatDateTime } from '../shared/format';
import {
  EMPTY_FORM,
  REPORT_TEMPLATES,
  SCHEDULE_PRESETS,
  templateLabel,
  scheduleFormNotes,
  type ReportTemplate,
  type ScheduleForm,
} from './report-model';
import { useReportSchedules, type ActionOutcome } from './use-report-schedules';

function Outcome({ outcome }: { outcome: ActionOutcome | null }) {
  if (!outcome) return null;
  return outcome.isOk ? (
    <p role="status" className="text-desktop-sm text-status-success">
      {displayText(outcome.message)}
    </p>
  ) : (
    <p role="alert" className="text-desktop-sm text-status-error">
      {displayText(outcome.message)}
    </p>
  );
}

export function ReportScheduler() {
  const data = useReportSchedules();
  const [isFormOpen, setIsFormOpen] = useState(false);
  const [form, setForm] = useState<ScheduleForm>(EMPTY_FORM);
  const [createOutcome, setCreateOutcome] = useState<ActionOutcome | null>(null);

  const notes = scheduleFormNotes(form);
  const isTooLong = notes.name !== null || notes.recipients !== null;

  const handleCreate = async () => {
    if (isTooLong) return;
    setCreateOutcome(null);
    const outcome = await data.create(form);
    if (!outcome) return;
    setCreateOutcome(outcome);
    // A refused schedule keeps the form as typed so it can be corrected.
    if (outcome.isOk) {
      setIsFormOpen(false);
      setForm((current) => ({ ...current, name: '', recipients: '' }));
    }
  };

  const columns: DataTableColumn<ReportSchedule & { actions: string }>[] = [
    { key: 'name', header: 'Name', sortable: true },
    { key: 'template', header: 'Template', sortable: true, cell: (v) => String(v || 'overview') },
    {
      key: 'cronExpression',
      header: 'Schedule',
      cell: (v) => <code className="font-mono">{String(v)}</code>,
    },
    {
      key: 'lastRunAt',
      header: 'Last Run',
      sortable: true,
      cell: (v) => (v ? formatDateTime(String(v)) : 'Never'),
    },
    {
      key: 'actions',
      header: 'Actions',
      cell: (_, row) => (
        <Button
          size="sm"
          variant="secondary"
          leftIcon={<Play aria-hidden size={12} />}
          loading={data.generatingId === row.id}
          disabled={data.generatingId !== null}
          onClick={() => void data.generate(row.id)}
        >
          {' Generate Now'}
        </Button>
      ),
    },
  ];

  return (
    <div className="flex flex-col gap-6 p-6">
      <header className="flex flex-wrap items-start justify-between gap-4">
        <div>
          <h1 className="text-desktop-xl font-semibold text-text-primary">Report Scheduler</h1>
          <p className="text-desktop-sm text-text-secondary">
            Schedule automated analytics reports for your team.
          </p>
        </div>
        <Button onClick={() => setIsFormOpen((open) => !open)} aria-expanded={isFormOpen}>
          New Schedule
        </Button>
      </header>
      <Outcome outcome={createOutcome} />
      {isFormOpen && (
        <Card className="flex flex-col gap-4 p-4">
          <label className="flex flex-col gap-1 text-desktop-xs font-medium text-text-secondary">
            Name
            <Input
              placeholder="Weekly Overview Report"
              value={form.name}
              error={notes.name ?? undefined}
              onChange={(event) => setForm({ ...form, name: event.target.value })}
            />
          </label>
          <div className="grid grid-cols-1 gap-4 md:grid-cols-2">
            <div className="flex flex-col gap-1">
              <span className="text-desktop-xs font-medium text-text-secondary">Template</span>
              <Select
                ariaLabel="Template"
                value={form.template}
                onValueChange={(template) => setForm({ ...form, template: template as ReportTemplate })}
              >
                {REPORT_TEMPLATES.map((template) => (
                  <SelectItem key={template} value={template}>
                    {templateLabel(template)}
                  </SelectItem>
                ))}
              </Select>
            </div>
            <div className="flex flex-col gap-1">
              <span className="text-desktop-xs font-medium text-text-secondary">Schedule</span>
              <Select
                ariaLabel="Schedule"
                value={form.cronExpression}
                onValueChange={(cronExpression) => setForm({ ...form, cronExpression })}
              >
                {SCHEDULE_PRESETS.map((preset) => (
                  <SelectItem key={preset.cron} value={preset.cron}>
                    {preset.label}
                  </SelectItem>
                ))}
              </Select>
            </div>
          </div>
          <label className="flex flex-col gap-1 text-desktop-xs font-medium text-text-secondary">
            Recipients (comma-separated)
            <Input
              placeholder="interfaces-oncall@yourhospital.org, integration-team@yourhospital.org"
              value={form.recipients}
              error={notes.recipients ?? undefined}
              onChange={(event) => setForm({ ...form, recipients: event.target.value })}
            />
          </label>
          <div className="flex gap-2">
            <Button
              disabled={data.isCreating || form.name.trim() === '' || isTooLong}
              onClick={() => void handleCreate()}
            >
              {data.isCreating ? 'Creating...' : 'Create Schedule'}
            </Button>
            <Button variant="secondary" onClick={() => setIsFormOpen(false)}>
              Cancel
            </Button>
          </div>
        </Card>
      )}
      <Outcome outcome={data.generateOutcome} />
      {data.isFirstLoad ? (
        <p className="text-desktop-sm text-text-secondary">Loading schedules...</p>
      ) : data.schedules.length === 0 ? (
        <p className="text-desktop-sm text-text-secondary">
          No report schedules yet. Click &quot;New Schedule&quot; to create one.
        </p>
      ) : (
        <DataTable
          data={data.schedules.map((schedule) => ({
            ...schedule,
            template: schedule.template ?? '',
            lastRunAt: schedule.lastRunAt ?? '',
            actions: '',
          }))}
          columns={columns}
          density="dense"
          getRowId={(row) => row.id}
        />
      )}
    </div>
  );
}
