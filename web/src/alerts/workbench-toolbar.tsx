'use client';

import { Search, X } from 'lucide-react';
import type { KeyboardEvent } from 'react';
import { Button, Input, Kbd, Select, SelectItem } from '@/design-system';
import { ALERT_CLASSES, queueClassLabel, TIME_RANGES, type TimeRangeValue } from './alert-catalog';
import { DisplayOptions } from './display-options';
import type { ColumnKey } from './queue-state';
import { SavedViewsPopover } from './saved-views-popover';
import type { SavedViews } from './use-saved-views';

export const SEARCH_INPUT_ID = 'alert-queue-search';
const SEARCH_NOTE_ID = 'alert-queue-search-note';

export function focusSearch(select = false): void {
  const input = document.getElementById(SEARCH_INPUT_ID);
  if (!(input instanceof HTMLInputElement)) return;
  input.focus();
  if (select) input.select();
}

export interface WorkbenchToolbarProps {
  searchInput: string;
  /** Why the text in the box is not sent, or null when it is. */
  searchNote: string | null;
  severity: string;
  alertClass: string;
  timeRange: TimeRangeValue;
  customFrom: string;
  customTo: string;
  savedViews: SavedViews;
  captures: string;
  visibleColumns: readonly ColumnKey[];
  onSearchInput: (text: string) => void;
  onSearchKeyDown: (event: KeyboardEvent<HTMLInputElement>) => void;
  onSeverity: (value: string) => void;
  onClass: (value: string) => void;
  onTimeRange: (value: TimeRangeValue) => void;
  onCustomFrom: (value: string) => void;
  onCustomTo: (value: string) => void;
  onSelectView: (id: string) => void;
  onSaveView: (asNew: boolean) => void;
  onColumns: (columns: ColumnKey[]) => void;
}

export function WorkbenchToolbar(props: WorkbenchToolbarProps) {
  const { savedViews } = props;
  return (
    <div className="flex flex-wrap items-center gap-2" role="toolbar" aria-label="Alert queue filters">
      <div className="flex w-[min(100%,360px)] flex-col">
        <div className="relative">
          <Input
            id={SEARCH_INPUT_ID}
            inputSize="sm"
            type="text"
            role="searchbox"
            autoComplete="off"
            spellCheck={false}
            aria-label="Search alerts"
            placeholder="Search alerts, interfaces, codes, or findings"
            leftIcon={<Search aria-hidden size={14} />}
            className="pr-20"
            value={props.searchInput}
            onChange={(event) => props.onSearchInput(event.target.value)}
            onKeyDown={props.onSearchKeyDown}
            aria-invalid={props.searchNote !== null || undefined}
            aria-describedby={props.searchNote === null ? undefined : SEARCH_NOTE_ID}
          />
          <span className="absolute top-1/2 right-2 flex -translate-y-1/2 items-center gap-1">
            {props.searchInput !== '' && (
              <button
                type="button"
                aria-label="Clear alert search"
                title="Clear alert search"
                onClick={() => {
                  props.onSearchInput('');
                  focusSearch();
                }}
                className="flex size-5 items-center justify-center rounded-data text-text-tertiary hover:text-text-primary focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none"
              >
                <X aria-hidden size={12} />
              </button>
            )}
            <Kbd shortcut="Ctrl+F" />
          </span>
        </div>
        {props.searchNote !== null && (
          <p id={SEARCH_NOTE_ID} role="alert" className="mt-1 text-desktop-xs text-status-error">
            {props.searchNote}
          </p>
        )}
      </div>
      <Select
        size="sm"
        ariaLabel="Severity"
        value={props.severity}
        onValueChange={props.onSeverity}
        className="w-36"
      >
        <SelectItem value="all">All severities</SelectItem>
        <SelectItem value="critical">Critical</SelectItem>
        <SelectItem value="error">Error</SelectItem>
        <SelectItem value="warning">Warning</SelectItem>
        <SelectItem value="info">Info</SelectItem>
      </Select>
      <Select
        size="sm"
        ariaLabel="Alert class"
        value={props.alertClass}
        onValueChange={props.onClass}
        className="w-48"
      >
        <SelectItem value="all">All Alert classes</SelectItem>
        {ALERT_CLASSES.map((alertClass) => (
          <SelectItem key={alertClass} value={alertClass}>
            {queueClassLabel(alertClass)}
          </SelectItem>
        ))}
      </Select>
      <Select
        size="sm"
        ariaLabel="Time range"
        value={props.timeRange}
        onValueChange={(value) => props.onTimeRange(value as TimeRangeValue)}
        className="w-40"
      >
        {TIME_RANGES.map((range) => (
          <SelectItem key={range.value} value={range.value}>
            {range.label}
          </SelectItem>
        ))}
      </Select>
      {props.timeRange === 'custom' && (
        <>
          <label className="flex items-center gap-1 text-desktop-xs text-text-secondary">
            From
            <Input
              inputSize="sm"
              type="datetime-local"
              value={props.customFrom}
              onChange={(event) => props.onCustomFrom(event.target.value)}
            />
          </label>
          <label className="flex items-center gap-1 text-desktop-xs text-text-secondary">
            To
            <Input
              inputSize="sm"
              type="datetime-local"
              value={props.customTo}
              onChange={(event) => props.onCustomTo(event.target.value)}
            />
          </label>
        </>
      )}
      <Select
        size="sm"
        ariaLabel="Saved view"
        value={savedViews.selectedId}
        onValueChange={props.onSelectView}
        className="w-44"
      >
        <SelectItem value="none">No saved view</SelectItem>
        {savedViews.views.map((view) => (
          <SelectItem key={view.id} value={view.id}>
            {view.name}
            {view.visibility === 'Shared' ? ' (shared)' : ''}
          </SelectItem>
        ))}
      </Select>
      {savedViews.loadError !== null && (
        <div role="alert" className="flex items-center gap-2 text-desktop-sm text-status-error">
          <span>Saved views could not be read. {savedViews.loadError}</span>
          <Button size="sm" variant="secondary" onClick={() => void savedViews.reload()}>
            Retry
          </Button>
        </div>
      )}
      <SavedViewsPopover savedViews={savedViews} captures={props.captures} onSave={props.onSaveView} />
      <DisplayOptions visibleColumns={props.visibleColumns} onChange={props.onColumns} />
    </div>
  );
}
