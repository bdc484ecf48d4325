import { X } from 'lucide-react';
import { Button, cn, Tooltip, displayText } from '@/design-system';
import { DETECTOR_KINDS, queueClassLabel } from './alert-catalog';
import { KindIcon } from './kind-chip';
import type { InterfaceFilter } from './use-workbench-query';

function Chip({ label, onRemove }: { label: string; onRemove: () => void }) {
  return (
    <span className="inline-flex items-center gap-1 rounded-full border border-border-default bg-surface-raised py-0.5 pr-1 pl-2 text-desktop-xs">
      {label}
      <button
        type="button"
        aria-label={`Remove ${label}`}
        onClick={onRemove}
        className="flex size-4 items-center justify-center rounded-full text-text-tertiary hover:text-text-primary focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none"
      >
        <X aria-hidden size={10} />
      </button>
    </span>
  );
}

export interface WorkbenchFiltersRowProps {
  interfaceFilter: InterfaceFilter | null;
  severity: string;
  alertClass: string;
  kind: string;
  canReset: boolean;
  countText: string;
  onClearInterface: () => void;
  onClearSeverity: () => void;
  onClearClass: () => void;
  onReset: () => void;
  onKind: (kind: string) => void;
}

/** Removable chips, "Reset view", the count and the detector toggles. */
export function WorkbenchFiltersRow(props: WorkbenchFiltersRowProps) {
  const { interfaceFilter, severity, alertClass, kind } = props;
  return (
    <div className="flex flex-col gap-2">
      <div className="flex min-h-7 flex-wrap items-center gap-2">
        {interfaceFilter && (
          <Chip
            label={`Interface: ${displayText(interfaceFilter.value)}${interfaceFilter.isPrefix ? ' and its channels' : ''}`}
            onRemove={props.onClearInterface}
          />
        )}
        {severity !== 'all' && <Chip label={`Severity: ${severity}`} onRemove={props.onClearSeverity} />}
        {alertClass !== 'all' && (
          <Chip label={`Class: ${queueClassLabel(alertClass)}`} onRemove={props.onClearClass} />
        )}
        {props.canReset && (
          <Button size="sm" variant="ghost" onClick={props.onReset}>
            Reset view
          </Button>
        )}
        <span role="status" className="ml-auto text-desktop-xs text-text-secondary tabular-nums">
          {props.countText}
        </span>
      </div>
      <div role="group" aria-label="Detector" className="flex flex-wrap items-center gap-1">
        <span className="mr-1 text-desktop-xs text-text-tertiary">Detector</span>
        <button
          type="button"
          aria-pressed={kind === 'all'}
          onClick={() => props.onKind('all')}
          className={toggleClass(kind === 'all', false)}
        >
          All kinds
        </button>
        {DETECTOR_KINDS.map((detector) => {
          const isOn = kind === detector.kind;
          return (
            <Tooltip key={detector.kind} content={detector.description}>
              <button
                type="button"
                aria-pressed={isOn}
                onClick={() => props.onKind(isOn ? 'all' : detector.kind)}
                className={toggleClass(isOn, detector.nature === 'coverage-gap')}
              >
                <KindIcon name={detector.icon} size={12} />
                {detector.label}
              </button>
            </Tooltip>
          );
        })}
      </div>
    </div>
  );
}

function toggleClass(isOn: boolean, isGap: boolean): string {
  return cn(
    'inline-flex h-7 items-center gap-1 rounded-full border px-2 text-desktop-xs focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none',
    isGap ? 'border-dashed' : '',
    isOn
      ? 'border-accent-current bg-accent-current/15 text-text-primary'
      : 'border-border-default text-text-secondary hover:bg-surface-overlay',
  );
}
