'use client';

import { useId, type ReactNode } from 'react';
import { Button, Drawer, Input, Select, SelectItem, Toggle, displayText } from '@/design-system';
import type { SourceConfigRecord } from '@/client-core';
import {
  UNSET_MODE,
  sourceFieldNote,
  type SourceForm,
  type SourceFormText,
  type SourceFormToggle,
} from './source-form';

const TEXT_FIELDS: Record<
  Exclude<SourceFormText, 'validationMode'>,
  { label: string; placeholder: string; hint: string }
> = {
  profile: {
    label: 'Vendor profile',
    placeholder: 'epic',
    hint: 'Arms the DIALECT_* rules for that vendor. Empty validates against the spec only.',
  },
  silenceThreshold: {
    label: 'Silence threshold',
    placeholder: '15m',
    hint: 'A live source silent longer than this raises a Critical alert. Empty disarms the check. Example: 15m.',
  },
  expectFirstMessageWithin: {
    label: 'Expect first message within',
    placeholder: '10m',
    hint: 'A source that has never received a message by then raises a Critical alert. Empty disarms the check.',
  },
  quietHours: {
    label: 'Quiet hours (UTC)',
    placeholder: '22:00-06:00',
    hint: 'Suppresses silence checks inside this window. Empty means no suppression. Example: 22:00-06:00.',
  },
  mpiEndpoint: {
    label: 'MPI endpoint',
    placeholder: '127.0.0.1:2100',
    hint: "host:port of the MPI's QBP^Q23 listener. Required when identity verification is on — saving it armed without an endpoint is refused.",
  },
  mpiTimeout: {
    label: 'MPI timeout',
    placeholder: '3s',
    hint: 'How long to wait for the RSP before giving up. Empty uses the built-in 3s. Connect is fixed at 2s.',
  },
};

const TOGGLE_FIELDS: Record<SourceFormToggle, { label: string; hint: string }> = {
  alertOnWarnings: {
    label: 'Alert on warnings',
    hint: 'Off passes valid-but-warning messages silently, the built-in default.',
  },
  trackOrderLinkage: {
    label: 'Track order → result linkage',
    hint: 'Off by default: orphan results are routine in real feeds. On, a result whose order was never seen raises a sequence violation.',
  },
  verifyIdentity: {
    label: 'Verify identity against an MPI',
    hint: "Off by default: a shop with no MPI to ask must stay silent, not alert on every message. On, a well-formed identifier the MPI doesn't recognize raises identity-unresolved. Requires an endpoint below.",
  },
};

// The fields in the order the drawer shows them.
const FIELD_ORDER: (SourceFormText | SourceFormToggle)[] = [
  'validationMode',
  'profile',
  'silenceThreshold',
  'expectFirstMessageWithin',
  'quietHours',
  'alertOnWarnings',
  'trackOrderLinkage',
  'verifyIdentity',
  'mpiEndpoint',
  'mpiTimeout',
];

function Field({
  id,
  label,
  hint,
  children,
}: {
  id: string;
  label: string;
  hint: string;
  children: ReactNode;
}) {
  return (
    <div className="flex flex-col gap-1">
      <label htmlFor={id} className="text-desktop-sm font-medium text-text-primary">
        {label}
      </label>
      {children}
      <p id={`${id}-hint`} className="text-desktop-xs text-text-tertiary">
        {hint}
      </p>
    </div>
  );
}

export interface SourceConfigDrawerProps {
  config: SourceConfigRecord | null;
  form: SourceForm;
  error: string | null;
  note: string | null;
  isSaving: boolean;
  onFormChange: (form: SourceForm) => void;
  onSave: () => void;
  onClose: () => void;
}

const TEXT_KEYS = Object.keys(TEXT_FIELDS) as (keyof typeof TEXT_FIELDS)[];

export function SourceConfigDrawer(props: SourceConfigDrawerProps) {
  const baseId = useId();
  const { config, form } = props;
  const field = (key: SourceFormText | SourceFormToggle) => {
    const id = `${baseId}-${key}`;
    if (key === 'validationMode') {
      return (
        <Field
          key={key}
          id={id}
          label="Validation mode"
          hint="Unset runs compatibility, the built-in default. Strict grades against the base spec."
        >
          <Select
            id={id}
            ariaLabel="Validation mode"
            value={form.validationMode}
            onValueChange={(validationMode) => props.onFormChange({ ...form, validationMode })}
          >
            <SelectItem value={UNSET_MODE}>Unset (compatibility)</SelectItem>
            <SelectItem value="compatibility">compatibility</SelectItem>
            <SelectItem value="strict">strict</SelectItem>
          </Select>
        </Field>
      );
    }
    if (key === 'alertOnWarnings' || key === 'trackOrderLinkage' || key === 'verifyIdentity') {
      const spec = TOGGLE_FIELDS[key];
      return (
        <div key={key} className="flex flex-col gap-1">
          <Toggle
            id={id}
            label={spec.label}
            checked={form[key]}
            onCheckedChange={(checked) => props.onFormChange({ ...form, [key]: checked })}
          />
          <p className="text-desktop-xs text-text-tertiary">{spec.hint}</p>
        </div>
      );
    }
    const spec = TEXT_FIELDS[key];
    return (
      <Field key={key} id={id} label={spec.label} hint={spec.hint}>
        <Input
          id={id}
          inputSize="sm"
          placeholder={spec.placeholder}
          aria-describedby={`${id}-hint`}
          error={sourceFieldNote(form, key) ?? undefined}
          value={form[key]}
          onChange={(event) => props.onFormChange({ ...form, [key]: event.target.value })}
        />
      </Field>
    );
  };

  return (
    <Drawer
      open={config !== null}
      onOpenChange={(open) => {
        if (!open) props.onClose();
      }}
      title={config ? `Monitoring — ${config.name}` : undefined}
      width="420px"
    >
      {config && (
        <div className="flex flex-col gap-4">
          <p className="text-desktop-xs text-text-secondary">
            {displayText(config.type ?? '')}
            {config.interfaceId ? ` · ${displayText(config.interfaceId)}` : ''}
            {' · saved to the source configuration, applied on reload'}
          </p>
          {FIELD_ORDER.map(field)}
          {props.error && (
            <p role="alert" className="text-desktop-sm text-status-error">
              {displayText(props.error)}
            </p>
          )}
          {props.note && (
            <p role="status" className="text-desktop-sm text-status-success">
              {displayText(props.note)}
            </p>
          )}
          <div className="flex gap-2">
            <Button
              onClick={props.onSave}
              loading={props.isSaving}
              disabled={props.isSaving || TEXT_KEYS.some((key) => sourceFieldNote(form, key) !== null)}
            >
              Save and apply
            </Button>
            <Button variant="secondary" onClick={props.onClose}>
              Cancel
            </Button>
          </div>
        </div>
      )}
    </Drawer>
  );
}
