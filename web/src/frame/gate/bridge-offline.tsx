'use client';

import { RefreshCw, Unplug } from 'lucide-react';
import { Button, SupportLink } from '@/design-system';

export interface BridgeOfflineProps {
  appName: string;
  description?: string;
  port?: number;
  onStartBridge?: () => void;
  onRetry?: () => void;
  onOpenSettings?: () => void;
  onCopyDiagnostics?: () => void;
}

const LINK_BUTTON =
  'text-desktop-sm text-accent-current hover:underline focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none';

/** Shown in the page area while the local Bridge does not answer. */
export function BridgeOffline({
  appName,
  description,
  port,
  onStartBridge,
  onRetry,
  onOpenSettings,
  onCopyDiagnostics,
}: BridgeOfflineProps) {
  return (
    <div
      role="alert"
      data-testid="bridge-offline"
      className="flex min-h-[50vh] flex-col items-center justify-center gap-4 p-desktop-lg text-center"
    >
      <div className="flex h-14 w-14 items-center justify-center rounded-full bg-status-error/10 text-status-error">
        <Unplug aria-hidden size={26} />
      </div>
      <h2 className="text-desktop-lg font-semibold text-text-primary">{`${appName} can’t reach the Bridge`}</h2>
      <p className="max-w-[56ch] text-desktop-sm text-text-secondary">
        {description ??
          `The local Bridge service is unavailable. Start it or verify the connection settings to continue in ${appName}.`}
      </p>
      {port !== undefined && (
        <p className="flex items-center gap-2 text-desktop-xs text-text-secondary">
          <span>Connection endpoint</span>
          <code className="rounded bg-surface-overlay px-1.5 py-0.5 font-mono text-text-primary">
            {`http://localhost:${port}`}
          </code>
        </p>
      )}
      <div className="flex items-center gap-2">
        {onStartBridge ? (
          <>
            <Button onClick={onStartBridge}>Start Bridge</Button>
            {onRetry && (
              <Button variant="secondary" leftIcon={<RefreshCw aria-hidden size={14} />} onClick={onRetry}>
                Retry
              </Button>
            )}
          </>
        ) : (
          onRetry && <Button onClick={onRetry}>Retry</Button>
        )}
      </div>
      {(onOpenSettings || onCopyDiagnostics) && (
        <div className="flex items-center gap-4">
          {onOpenSettings && (
            <button type="button" className={LINK_BUTTON} onClick={onOpenSettings}>
              Open Bridge settings
            </button>
          )}
          {onCopyDiagnostics && (
            <button type="button" className={LINK_BUTTON} onClick={onCopyDiagnostics}>
              Copy diagnostics
            </button>
          )}
        </div>
      )}
      <SupportLink subject={`${appName}: can't reach the Bridge`} />
    </div>
  );
}
