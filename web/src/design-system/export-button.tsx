import { Download } from 'lucide-react';
import { cn } from './lib/cn';

export interface ExportButtonProps {
  onExportCsv?: () => void;
  className?: string;
}

export function ExportButton({ onExportCsv, className }: ExportButtonProps) {
  if (!onExportCsv) return null;
  return (
    <button
      type="button"
      data-slot="export-button"
      title="Export CSV"
      onClick={onExportCsv}
      className={cn(
        'inline-flex h-7 items-center gap-1 rounded-data px-2 text-desktop-xs font-medium text-text-secondary hover:bg-surface-overlay hover:text-text-primary focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none',
        className,
      )}
    >
      <Download aria-hidden size={14} />
      CSV
    </button>
  );
}
