import { textBoundNote, type TextBound } from '@/client-core';

export const REPORT_TEMPLATES = ['fleet', 'adt', 'labs', 'pharmacy', 'errors'] as const;
export type ReportTemplate = (typeof REPORT_TEMPLATES)[number];

export const SCHEDULE_PRESETS = [
  { label: 'Daily at 8 AM', cron: '0 8 * * *' },
  { label: 'Weekly Monday', cron: '0 8 * * 1' },
  { label: 'Weekdays at 6 AM', cron: '0 6 * * 1-5' },
] as const;

export function templateLabel(template: string): string {
  return template.charAt(0).toUpperCase() + template.slice(1);
}

export function parseRecipients(text: string): string[] {
  return text
    .split(',')
    .map((part) => part.trim())
    .filter((part) => part !== '');
}

export interface ScheduleForm {
  name: string;
  template: ReportTemplate;
  cronExpression: string;
  recipients: string;
}

export const EMPTY_FORM: ScheduleForm = {
  name: '',
  template: 'fleet',
  cronExpression: '0 8 * * *',
  recipients: '',
};

const NAME_BOUND: TextBound = { carrier: 'body', what: 'Schedule names', to: 'create the schedule' };
const RECIPIENTS_BOUND: TextBound = { carrier: 'body', what: 'Recipient lists', to: 'create the schedule' };

/** What the name and recipients fields say of a text too long to send. */
export function scheduleFormNotes(form: ScheduleForm): { name: string | null; recipients: string | null } {
  return {
    name: textBoundNote(form.name, NAME_BOUND),
    recipients: textBoundNote(form.recipients, RECIPIENTS_BOUND),
  };
}

export function scheduleBody(form: ScheduleForm) {
  return {
    orgId: '',
    name: form.name,
    cronExpression: form.cronExpression,
    template: form.template,
    lookbackHours: 24,
    recipients: parseRecipients(form.recipients),
    format: 'html',
  };
}
