'use client';

import { useSyncExternalStore } from 'react';
import {
  getNorvAppearancePreferences,
  NORV_APPEARANCE_CHANGED,
  saveNorvAppearancePreferences,
  type AppearancePreferences,
} from '@/client-core';
import { RadioGroup, Radio } from '@/design-system';
import { SettingsSection } from '../common/settings-section';

type Layout = AppearancePreferences['alertPeekMessageLayout'];

const LAYOUTS: readonly { value: Layout; label: string; description: string }[] = [
  {
    value: 'scroll',
    label: 'Horizontal scroll',
    description: 'Keep HL7 segments on one line and scroll to inspect the complete message structure.',
  },
  {
    value: 'wrap',
    label: 'Word wrap',
    description: 'Wrap long segment lines to keep the entire excerpt visible within the Alert Peek.',
  },
];

function subscribeToAppearance(onChange: () => void): () => void {
  window.addEventListener(NORV_APPEARANCE_CHANGED, onChange);
  return () => window.removeEventListener(NORV_APPEARANCE_CHANGED, onChange);
}

function readLayout(): Layout {
  return getNorvAppearancePreferences().alertPeekMessageLayout;
}

/** Appearance choices, each saved the moment it is made. */
export function AppearanceTab() {
  // The preference lives in the page's storage, so nothing is chosen before the page runs.
  const layout = useSyncExternalStore(subscribeToAppearance, readLayout, () => null);

  const handleChange = (value: string) => {
    saveNorvAppearancePreferences({ alertPeekMessageLayout: value === 'wrap' ? 'wrap' : 'scroll' });
  };

  return (
    <SettingsSection
      title="Alert Peek message layout"
      description="Choose how raw message excerpts behave in the expanded Alert queue. The focused Alert page keeps its own viewer controls."
    >
      <RadioGroup value={layout ?? ''} onValueChange={handleChange} aria-label="Alert Peek message layout">
        {LAYOUTS.map((option) => (
          <div key={option.value} className="flex flex-col gap-0.5">
            <Radio value={option.value} label={option.label} />
            <p className="pl-6 text-desktop-xs text-text-tertiary">{option.description}</p>
          </div>
        ))}
      </RadioGroup>
    </SettingsSection>
  );
}
