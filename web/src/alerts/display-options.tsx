'use client';

import { Button, Checkbox, Popover, PopoverContent, PopoverTrigger } from '@/design-system';
import { COLUMN_HEADERS } from './alert-queue-table';
import { COLUMN_KEYS, type ColumnKey } from './queue-state';

export interface DisplayOptionsProps {
  visibleColumns: readonly ColumnKey[];
  onChange: (columns: ColumnKey[]) => void;
}

export function DisplayOptions({ visibleColumns, onChange }: DisplayOptionsProps) {
  const toggle = (key: ColumnKey) => {
    const next = visibleColumns.includes(key)
      ? visibleColumns.filter((column) => column !== key)
      : COLUMN_KEYS.filter((column) => column === key || visibleColumns.includes(column));
    onChange(next);
  };
  return (
    <Popover>
      <PopoverTrigger>
        <Button size="sm" variant="secondary">
          Display options
        </Button>
      </PopoverTrigger>
      <PopoverContent align="end" className="w-60" aria-label="Display options">
        <h3 className="text-desktop-sm font-semibold">Visible columns</h3>
        <div className="mt-2 flex flex-col gap-2">
          {COLUMN_KEYS.filter((key) => key !== 'select').map((key) => (
            <Checkbox
              key={key}
              label={COLUMN_HEADERS[key]}
              checked={visibleColumns.includes(key)}
              onCheckedChange={() => toggle(key)}
            />
          ))}
        </div>
      </PopoverContent>
    </Popover>
  );
}
