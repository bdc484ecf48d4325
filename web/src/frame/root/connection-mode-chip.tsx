import type { BridgeConnection } from '@/client-core';
import { cn } from '@/design-system';

/** Which kind of Bridge the page talks to; nothing until the mode is known. */
export function ConnectionModeChip({ mode }: { mode: BridgeConnection['mode'] | null }) {
  if (mode === null) return null;
  const isService = mode === 'service';
  return (
    <span
      data-testid="connection-mode"
      className="inline-flex items-center gap-1.5"
      title={
        isService
          ? 'Attached to the always-on CorvaneNorv service'
          : 'Hosting an ephemeral session sidecar (no service detected)'
      }
    >
      <span
        aria-hidden
        className={cn('h-2 w-2 rounded-full', isService ? 'bg-status-success' : 'bg-text-tertiary')}
      />
      {isService ? 'Connected to CorvaneNorv service' : 'Session sidecar'}
    </span>
  );
}
