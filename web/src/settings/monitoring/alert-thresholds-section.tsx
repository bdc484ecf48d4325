'use client';

import { useId, useState } from 'react';
import { Input } from '@/design-system';
import { Field, SettingsSection } from '../common/settings-section';
import {
  readThresholdInput,
  type AlertThresholds,
  type ThresholdErrors,
  type ThresholdField,
} from './monitoring-settings-model';

interface ThresholdSpec {
  field: ThresholdField;
  label: string;
  min: number;
  max?: number;
  step: string;
  /** Leaving this field checks all three again. */
  revalidatesOnBlur: boolean;
}

const THRESHOLDS: readonly ThresholdSpec[] = [
  {
    field: 'errorRatePercent',
    label: 'Error Rate (%)',
    min: 0,
    max: 100,
    step: 'any',
    revalidatesOnBlur: true,
  },
  { field: 'volumeMinimum', label: 'Volume Minimum (msgs/hr)', min: 0, step: '1', revalidatesOnBlur: true },
  {
    field: 'silenceDurationMinutes',
    label: 'Silence Duration (min)',
    min: 1,
    step: '1',
    revalidatesOnBlur: false,
  },
];

interface ThresholdInputProps {
  id: string;
  spec: ThresholdSpec;
  value: number;
  error?: string;
  onChange: (value: number) => void;
  onBlur?: () => void;
}

/** Keeps what the user typed, so a field can be emptied on the way to a new number. */
function ThresholdInput({ id, spec, value, error, onChange, onBlur }: ThresholdInputProps) {
  const [text, setText] = useState(String(value));
  const shown = readThresholdInput(spec.field, text) === value ? text : String(value);
  return (
    <Input
      id={id}
      type="number"
      inputMode={spec.step === '1' ? 'numeric' : 'decimal'}
      min={spec.min}
      max={spec.max}
      step={spec.step}
      value={shown}
      error={error}
      onChange={(event) => {
        setText(event.target.value);
        onChange(readThresholdInput(spec.field, event.target.value));
      }}
      onBlur={onBlur}
    />
  );
}

export interface AlertThresholdsSectionProps {
  thresholds: AlertThresholds;
  errors: ThresholdErrors;
  onChange: (field: ThresholdField, value: number) => void;
  onRevalidate: () => void;
}

export function AlertThresholdsSection({
  thresholds,
  errors,
  onChange,
  onRevalidate,
}: AlertThresholdsSectionProps) {
  const ids = useId();
  return (
    <SettingsSection title="Alert Thresholds">
      <div className="grid gap-3 md:grid-cols-3">
        {THRESHOLDS.map((spec) => {
          const id = `${ids}-${spec.field}`;
          return (
            <Field key={spec.field} label={spec.label} htmlFor={id}>
              <ThresholdInput
                id={id}
                spec={spec}
                value={thresholds[spec.field]}
                error={errors[spec.field]}
                onChange={(value) => onChange(spec.field, value)}
                onBlur={spec.revalidatesOnBlur ? onRevalidate : undefined}
              />
            </Field>
          );
        })}
      </div>
    </SettingsSection>
  );
}
