'use client';

import {
  Button,
  Checkbox,
  Input,
  Popover,
  PopoverContent,
  PopoverTrigger,
  displayText,
} from '@/design-system';
import { viewNameNote, type SavedViews } from './use-saved-views';

export interface SavedViewsPopoverProps {
  savedViews: SavedViews;
  captures: string;
  onSave: (asNew: boolean) => void;
}

export function SavedViewsPopover({ savedViews, captures, onSave }: SavedViewsPopoverProps) {
  const hasSelection = savedViews.selectedId !== 'none';
  const { pendingWrite } = savedViews;
  const isWriting = pendingWrite !== null;
  const nameNote = viewNameNote(savedViews.name);
  return (
    <Popover>
      <PopoverTrigger>
        <Button size="sm" variant="secondary">
          Save view
        </Button>
      </PopoverTrigger>
      <PopoverContent align="end" className="w-80" aria-label="Save this view">
        <h3 className="text-desktop-sm font-semibold">Save this view</h3>
        <p className="mt-1 text-desktop-xs text-text-secondary">{captures}</p>
        <div className="mt-3 flex flex-col gap-3">
          <Input
            inputSize="sm"
            placeholder="View name"
            aria-label="View name"
            value={savedViews.name}
            error={nameNote ?? undefined}
            onChange={(event) => savedViews.setName(event.target.value)}
          />
          <Checkbox
            label="Share with the workspace"
            checked={savedViews.isShared}
            onCheckedChange={(checked) => savedViews.setIsShared(checked === true)}
          />
          <p className="text-desktop-xs text-text-tertiary">
            Shared views are workspace-wide and need an administrator.
          </p>
          {savedViews.message && (
            <p role="alert" className="text-desktop-xs text-status-error">
              {displayText(savedViews.message)}
            </p>
          )}
          <div className="flex flex-wrap justify-end gap-2">
            {hasSelection && (
              <Button
                size="sm"
                variant="danger"
                disabled={isWriting}
                loading={pendingWrite === 'delete'}
                onClick={() => void savedViews.remove()}
              >
                Delete
              </Button>
            )}
            {hasSelection && (
              <Button
                size="sm"
                variant="secondary"
                disabled={isWriting || nameNote !== null}
                loading={pendingWrite === 'update'}
                onClick={() => onSave(false)}
              >
                Update
              </Button>
            )}
            <Button
              size="sm"
              disabled={isWriting || nameNote !== null}
              loading={pendingWrite === 'create'}
              onClick={() => onSave(true)}
            >
              Save as new
            </Button>
          </div>
        </div>
      </PopoverContent>
    </Popover>
  );
}
