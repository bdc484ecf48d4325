export const FIELD_FOCUS =
  'outline-none focus:border-accent-current focus:ring-1 focus:ring-accent-current focus-visible:border-accent-current focus-visible:ring-1 focus-visible:ring-accent-current';

export const FIELD_DISABLED = 'disabled:cursor-not-allowed disabled:opacity-50';

export const FIELD_STATUS = {
  error: 'border-status-error focus:border-status-error focus:ring-status-error',
  warning: 'border-status-warning focus:border-status-warning focus:ring-status-warning',
  success: 'border-status-success focus:border-status-success focus:ring-status-success',
} as const;

export type FieldStatus = keyof typeof FIELD_STATUS;
