'use client';

import { useState } from 'react';
import { useIsClient } from './lib/use-is-client';
import { Toggle } from './toggle';

export interface HighContrastToggleProps {
  /** Reads the stored preference. */
  getHighContrast: () => boolean;
  /** Applies the preference to the document and stores it. */
  setHighContrast: (isOn: boolean) => void;
  className?: string;
}

export function HighContrastToggle({ getHighContrast, setHighContrast, className }: HighContrastToggleProps) {
  const isClient = useIsClient();
  const [chosen, setIsOn] = useState<boolean | null>(null);
  // The stored value lives in the page, so it is read only once mounted there.
  const isOn = chosen ?? (isClient ? getHighContrast() : false);
  return (
    <div data-slot="high-contrast-toggle" className={className}>
      <Toggle
        label="High contrast"
        checked={isOn}
        onCheckedChange={(next) => {
          setIsOn(next);
          setHighContrast(next);
        }}
      />
      <p className="mt-1 text-desktop-xs text-text-tertiary">
        Lifts secondary text and borders for low-vision use. Applies across the app and persists between
        sessions.
      </p>
    </div>
  );
}
