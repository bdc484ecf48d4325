import {
  textBoundNote,
  type MessageSource,
  type SourceConfigRecord,
  type SourceMonitoringConfig,
} from '@/client-core';

export const UNSET_MODE = '__unset__';

export interface SourceForm {
  validationMode: string;
  profile: string;
  silenceThreshold: string;
  expectFirstMessageWithin: string;
  quietHours: string;
  alertOnWarnings: boolean;
  trackOrderLinkage: boolean;
  verifyIdentity: boolean;
  mpiEndpoint: string;
  mpiTimeout: string;
}

export type SourceFormText = Exclude<
  keyof SourceForm,
  'alertOnWarnings' | 'trackOrderLinkage' | 'verifyIdentity'
>;
export type SourceFormToggle = 'alertOnWarnings' | 'trackOrderLinkage' | 'verifyIdentity';

export function formFromConfig(config: SourceConfigRecord): SourceForm {
  return {
    validationMode: config.validationMode || UNSET_MODE,
    profile: config.profile ?? '',
    silenceThreshold: config.silenceThreshold ?? '',
    expectFirstMessageWithin: config.expectFirstMessageWithin ?? '',
    quietHours: config.quietHours ?? '',
    alertOnWarnings: config.alertOnWarnings === true,
    trackOrderLinkage: config.trackOrderLinkage === true,
    verifyIdentity: config.verifyIdentity === true,
    mpiEndpoint: config.mpiEndpoint ?? '',
    mpiTimeout: config.mpiTimeout ?? '',
  };
}

const trimmedOrNull = (value: string): string | null => (value.trim() === '' ? null : value.trim());
// The Bridge reads an absent toggle as off, so off is sent as null and never as false.
const onOrNull = (value: boolean): true | null => (value ? true : null);

export function configBody(form: SourceForm): SourceMonitoringConfig {
  return {
    validationMode: form.validationMode === UNSET_MODE ? null : form.validationMode,
    profile: trimmedOrNull(form.profile),
    alertOnWarnings: onOrNull(form.alertOnWarnings),
    silenceThreshold: trimmedOrNull(form.silenceThreshold),
    expectFirstMessageWithin: trimmedOrNull(form.expectFirstMessageWithin),
    quietHours: trimmedOrNull(form.quietHours),
    trackOrderLinkage: onOrNull(form.trackOrderLinkage),
    verifyIdentity: onOrNull(form.verifyIdentity),
    mpiEndpoint: trimmedOrNull(form.mpiEndpoint),
    mpiTimeout: trimmedOrNull(form.mpiTimeout),
  };
}

/** What a text field of the form says of a value too long to send; null for any other value. */
export function sourceFieldNote(
  form: SourceForm,
  key: Exclude<SourceFormText, 'validationMode'>,
): string | null {
  return textBoundNote(form[key].trim(), { carrier: 'body', what: 'Values', to: 'save' });
}

export function sourceLabel(source: Pick<MessageSource, 'name' | 'sourceType'>): string {
  return source.name || source.sourceType;
}

/**
 * One id per row: the name, else the source type, with a counter added when two
 * rows would share one (two unnamed sources of one type).
 */
export function sourceRowIds(sources: readonly MessageSource[]): string[] {
  const seen = new Map<string, number>();
  return sources.map((source) => {
    const base = sourceLabel(source);
    const count = (seen.get(base) ?? 0) + 1;
    seen.set(base, count);
    return count === 1 ? base : `${base}#${count}`;
  });
}

export function alertQueueHref(source: MessageSource): string | null {
  if (!source.interfaceId) return null;
  const param = source.interfaceIdIsPrefix ? 'interfaceIdPrefix' : 'interfaceId';
  return `/alerts?${param}=${encodeURIComponent(source.interfaceId)}`;
}

export function joinNote(source: MessageSource): string {
  return `“${sourceLabel(source)}” was registered without an interface id, so the Alert queue cannot be scoped to it. Give the source an interface_id in the ingestion configuration to enable this.`;
}

export function reloadNote(count: number): string {
  return `Reloaded ${count} source${count === 1 ? '' : 's'} from configuration.`;
}

export type SourceStatus = {
  label: 'Stopped' | 'Unhealthy' | 'Running' | 'Healthy';
  variant: 'neutral' | 'danger' | 'warning' | 'success';
};

export function sourceStatus(source: Pick<MessageSource, 'isRunning' | 'isHealthy'>): SourceStatus {
  if (!source.isRunning) return { label: 'Stopped', variant: 'neutral' };
  if (source.isHealthy === false) return { label: 'Unhealthy', variant: 'danger' };
  if (source.isHealthy === null) return { label: 'Running', variant: 'warning' };
  return { label: 'Healthy', variant: 'success' };
}
