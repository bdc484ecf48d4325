import { Download } from 'lucide-react';
import { cn } from './lib/cn';
import { useWriteGuard } from './use-write-guard';

export interface ExportButtonProps {
  /** Saves the file; while the promise it returns runs, a press saves nothing more. */
  onExportCsv?: () => Promise<unknown> | void;
  className?: string;
}

export function ExportButton({ onExportCsv, className }: ExportButtonProps) {
  const writes = useWriteGuard();
  if (!onExportCsv) return null;
  const isBusy = writes.isBusy();
  return (
    <button
      type="button"
      data-slot="export-button"
      title="Export CSV"
      disabled={isBusy}
      aria-busy={isBusy || undefined}
      onClick={() =>
        void writes.run(async () => {
          await onExportCsv();
        })
      }
      className={cn(
        'inline-flex h-7 items-center gap-1 rounded-data px-2 text-desktop-xs font-medium text-text-secondary hover:bg-surface-overlay hover:text-text-primary focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none disabled:cursor-not-allowed disabled:opacity-50',
        className,
      )}
    >
      <Download aria-hidden size={14} />
      CSV
    </button>
  );
}
