import {
  findBrisaSetting,
  settingNumber,
  type EffectiveAiSettings,
  type EffectiveSetting,
  type OperationsValues,
} from '@/assistant';

export type OperationName = keyof OperationsValues;

export interface OperationSpec {
  name: OperationName;
  key: string;
  label: string;
  choices: readonly number[];
  fallback: number;
  format: (value: number) => string;
}

/** A count with its noun, singular for one. */
export function plural(count: number, one: string, many: string): string {
  return `${count} ${count === 1 ? one : many}`;
}

export const OPERATIONS: readonly OperationSpec[] = [
  {
    name: 'maxSteps',
    key: 'agent.run.maxSteps',
    label: 'Maximum steps',
    choices: [1, 3, 5, 10],
    fallback: 5,
    format: (n) => `${n} turns`,
  },
  {
    name: 'maxWallClockSeconds',
    key: 'agent.run.maxWallClockSeconds',
    label: 'Wall-clock limit',
    choices: [30, 120, 300, 600, 1800],
    fallback: 600,
    format: (n) => (n < 60 ? `${n} sec` : `${n / 60} min`),
  },
  {
    name: 'maxConcurrentBackground',
    key: 'agent.run.maxConcurrentBackground',
    label: 'Background concurrency',
    choices: [0, 1, 2, 3, 4],
    fallback: 1,
    format: (n) => `${n} runs`,
  },
  {
    name: 'retentionDays',
    key: 'history.retentionDays',
    label: 'Keep history',
    choices: [0, 7, 30, 90],
    fallback: 30,
    format: (n) => (n === 0 ? 'This session only' : `${n} days`),
  },
  {
    name: 'maxThreads',
    key: 'history.maxThreads',
    label: 'Maximum conversations',
    choices: [0, 25, 50, 100, 200],
    fallback: 50,
    format: (n) => (n === 0 ? 'No persistence' : `${n} conversations`),
  },
];

export const RUN_OPERATIONS = OPERATIONS.slice(0, 3);
export const HISTORY_OPERATIONS = OPERATIONS.slice(3);

/**
 * The values offered for one setting: the fixed choices and the current value,
 * kept only when the setting's allowed values and range admit them, ascending.
 */
export function operationChoices(spec: OperationSpec, setting: EffectiveSetting | undefined): number[] {
  const current = settingNumber(setting, spec.fallback);
  const allowedValues = setting?.authority.allowedValues;
  const range = setting?.authority.allowedRange;
  const admitted = (value: number) =>
    (allowedValues === undefined || allowedValues.includes(value)) &&
    (range === undefined || (value >= range.minimum && value <= range.maximum));
  return [...new Set([...spec.choices, current])].filter(admitted).sort((a, b) => a - b);
}

export function operationValues(settings: EffectiveAiSettings | null): OperationsValues {
  const values = {} as OperationsValues;
  for (const spec of OPERATIONS)
    values[spec.name] = settingNumber(findBrisaSetting(settings, spec.key), spec.fallback);
  return values;
}
