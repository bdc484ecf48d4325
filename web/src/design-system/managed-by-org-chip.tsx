import { Building2 } from 'lucide-react';
import { cn } from './lib/cn';

export interface ManagedByOrgChipProps {
  sourcePath?: string;
  className?: string;
}

export function ManagedByOrgChip({ sourcePath, className }: ManagedByOrgChipProps) {
  return (
    <span
      data-slot="managed-by-org-chip"
      title={sourcePath}
      className={cn(
        'inline-flex items-center gap-1 rounded-data border border-border-default bg-surface-raised px-2 py-0.5 text-desktop-xs text-text-secondary',
        className,
      )}
    >
      <Building2 aria-hidden size={12} />
      Managed by your organization
    </span>
  );
}
