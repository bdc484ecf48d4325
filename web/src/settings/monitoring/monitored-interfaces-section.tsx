'use client';

import { useId, useState } from 'react';
import { Trash2 } from 'lucide-react';
import type { MonitoredInterface } from '@/client-core';
import { Button, HelpTip, Input, displayText } from '@/design-system';
import { Field, SettingsSection } from '../common/settings-section';
import { canAddInterface, createInterface, type NewInterfaceInput } from './monitoring-settings-model';

const VENDOR_PROFILE_HELP =
  'A vendor profile is the saved field-population pattern for one sending system (Epic, Cerner, a named channel). Naming one here tells Norv which quirks are expected on this interface, so a Z-segment or an unusual PID.3 format is read as that vendor’s normal rather than reported as a finding. Leave it blank to validate against the base specification only.';

const EMPTY_INPUT: NewInterfaceInput = { name: '', directoryPath: '', vendorProfile: '' };

export interface MonitoredInterfacesSectionProps {
  interfaces: MonitoredInterface[];
  onChange: (interfaces: MonitoredInterface[]) => void;
}

export function MonitoredInterfacesSection({ interfaces, onChange }: MonitoredInterfacesSectionProps) {
  const [armedId, setArmedId] = useState<string | null>(null);
  const [input, setInput] = useState<NewInterfaceInput>(EMPTY_INPUT);
  const ids = useId();

  const handleDelete = (id: string) => {
    if (armedId !== id) {
      setArmedId(id);
      return;
    }
    setArmedId(null);
    onChange(interfaces.filter((item) => item.id !== id));
  };

  const handleAdd = () => {
    if (!canAddInterface(input)) return;
    onChange([...interfaces, createInterface(input, crypto.randomUUID(), new Date())]);
    setInput(EMPTY_INPUT);
  };

  const setInputField = (field: keyof NewInterfaceInput, value: string) =>
    setInput((current) => ({ ...current, [field]: value }));

  return (
    <>
      <SettingsSection title="Monitored Interfaces">
        {interfaces.length === 0 ? (
          <p className="text-desktop-sm text-text-secondary">No interfaces configured.</p>
        ) : (
          <ul className="flex flex-col divide-y divide-border-subtle">
            {interfaces.map((item) => {
              const isArmed = armedId === item.id;
              return (
                <li key={item.id} className="flex items-center gap-3 py-2">
                  <div className="min-w-0 flex-1">
                    <p className="truncate text-desktop-sm font-medium text-text-primary">
                      {displayText(item.name)}
                    </p>
                    <p className="truncate font-mono text-desktop-xs text-text-tertiary">
                      {displayText(item.directoryPath)}
                    </p>
                  </div>
                  <Button
                    variant={isArmed ? 'danger' : 'ghost'}
                    size="sm"
                    aria-label={isArmed ? 'Click again to confirm' : 'Remove interface'}
                    title={isArmed ? 'Click again to confirm' : 'Remove interface'}
                    onClick={() => handleDelete(item.id)}
                    leftIcon={<Trash2 aria-hidden size={14} />}
                  >
                    {isArmed ? 'Confirm?' : undefined}
                  </Button>
                </li>
              );
            })}
          </ul>
        )}
      </SettingsSection>
      <SettingsSection title="Add Interface">
        <p className="-mt-2 mb-3 flex items-center gap-1 text-desktop-sm text-text-secondary">
          Name the folder to watch and, when you know it,{' '}
          <span className="inline-flex items-center gap-0.5">
            a vendor profile
            <HelpTip label="a vendor profile" content={VENDOR_PROFILE_HELP} />
          </span>
        </p>
        <form
          className="grid gap-3 md:grid-cols-[1fr_1fr_1fr_auto] md:items-end"
          onSubmit={(event) => {
            event.preventDefault();
            handleAdd();
          }}
        >
          <Field label="Interface name" htmlFor={`${ids}-name`}>
            <Input
              id={`${ids}-name`}
              value={input.name}
              onChange={(event) => setInputField('name', event.target.value)}
            />
          </Field>
          <Field label="Directory path" htmlFor={`${ids}-path`}>
            <Input
              id={`${ids}-path`}
              value={input.directoryPath}
              onChange={(event) => setInputField('directoryPath', event.target.value)}
            />
          </Field>
          <Field label="Vendor profile (optional)" htmlFor={`${ids}-vendor`}>
            <Input
              id={`${ids}-vendor`}
              value={input.vendorProfile}
              onChange={(event) => setInputField('vendorProfile', event.target.value)}
            />
          </Field>
          <Button type="submit" disabled={!canAddInterface(input)}>
            Add
          </Button>
        </form>
      </SettingsSection>
    </>
  );
}
