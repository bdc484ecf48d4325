'use client';

import { Button } from '@/design-system';

/** A row of choice buttons with the current one highlighted. */
export function ChoiceButtons<V extends string>(props: {
  label: string;
  choices: readonly V[];
  value: V;
  onChange: (value: V) => void;
}) {
  return (
    <div role="group" aria-label={props.label} className="inline-flex gap-1">
      {props.choices.map((choice) => (
        <Button
          key={choice}
          size="sm"
          variant={choice === props.value ? 'primary' : 'secondary'}
          aria-pressed={choice === props.value}
          className="h-8 px-3"
          onClick={() => props.onChange(choice)}
        >
          {choice}
        </Button>
      ))}
    </div>
  );
}

export const TIME_RANGES = ['1h', '6h', '24h', '7d'] as const;
