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
