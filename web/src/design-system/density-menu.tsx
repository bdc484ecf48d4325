'use client';

import { Rows3 } from 'lucide-react';
import { useId } from 'react';
import { Button } from './button';
import { Kbd } from './kbd';
import { Popover, PopoverContent, PopoverTrigger } from './popover';
import { Radio, RadioGroup } from './radio-group';
import { isDensity, type Density } from './use-density';

export interface DensityMenuProps {
  value: Density;
  onValueChange: (density: Density) => void;
  /**
   * The chord the application binds to cycling this table's density; the key cap shows
   * it. Null shows no key cap, for a table that no chord acts on.
   */
  shortcut?: string | null;
}

export const DENSITY_SHORTCUT = 'mod+shift+d';

export function DensityMenu({ value, onValueChange, shortcut = DENSITY_SHORTCUT }: DensityMenuProps) {
  const headingId = useId();
  return (
    <Popover>
      <PopoverTrigger>
        <Button
          variant="secondary"
          size="sm"
          aria-label="Row density"
          title="Row density"
          leftIcon={<Rows3 aria-hidden size={14} />}
          className="h-8 px-2"
        />
      </PopoverTrigger>
      <PopoverContent align="end" aria-labelledby={headingId} className="w-56">
        <div className="mb-3 flex items-center justify-between gap-2">
          <h3 id={headingId} className="text-desktop-sm font-semibold">
            Row density
          </h3>
          {shortcut && <Kbd shortcut={shortcut} />}
        </div>
        <RadioGroup
          aria-labelledby={headingId}
          value={value}
          onValueChange={(next) => {
            if (isDensity(next)) onValueChange(next);
          }}
        >
          <Radio value="dense" label="Dense" />
          <Radio value="default" label="Default" />
          <Radio value="comfortable" label="Comfortable" />
        </RadioGroup>
      </PopoverContent>
    </Popover>
  );
}
