import type { ReactNode } from 'react';
import { cn } from '@/design-system';
import type { FrameLinkStatus } from './frame-model';

const LINK_LOOK: Record<FrameLinkStatus, { dot: string; text: string | null }> = {
  online: { dot: 'bg-status-success', text: null },
  degraded: { dot: 'bg-status-warning', text: 'Realtime offline' },
  connecting: { dot: 'bg-status-warning animate-pulse', text: 'Bridge connecting…' },
  offline: { dot: 'bg-status-error', text: 'Bridge offline' },
};

export interface StatusBarProps {
  bridgeStatus: FrameLinkStatus;
  rightSlot?: ReactNode;
}

export function StatusBar({ bridgeStatus, rightSlot }: StatusBarProps) {
  const look = LINK_LOOK[bridgeStatus];
  return (
    <footer
      data-testid="status-bar"
      className="flex h-6 shrink-0 items-center border-t border-border-subtle bg-surface-panel px-3 text-desktop-xs text-text-secondary"
    >
      <div className="flex items-center gap-1.5" data-testid="bridge-link-status" data-status={bridgeStatus}>
        <span aria-hidden className={cn('size-2 rounded-full', look.dot)} />
        {look.text && <span>{look.text}</span>}
      </div>
      <div className="flex-1" />
      <div className="flex items-center gap-3">{rightSlot}</div>
    </footer>
  );
}
