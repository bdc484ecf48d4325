import { AlertTriangle } from 'lucide-react';
import { Button } from './button';
import { cn } from './lib/cn';
import { SupportLink } from './support-link';
import { boundedWords } from './bridge-text';

export interface ErrorStateProps {
  title?: string;
  description?: string;
  onRetry?: () => void;
  retryLabel?: string;
  onCopyDiagnostics?: () => void;
  className?: string;
}

export function ErrorState({
  title = 'Something went wrong',
  description = 'An unexpected error interrupted this view. Your data is safe — try again.',
  onRetry,
  retryLabel = 'Try again',
  onCopyDiagnostics,
  className,
}: ErrorStateProps) {
  return (
    <div
      data-slot="error-state"
      role="alert"
      className={cn('flex flex-col items-center justify-center gap-3 p-desktop-lg text-center', className)}
    >
      <AlertTriangle aria-hidden size={28} className="text-status-warning" />
      <h2 className="text-desktop-lg font-semibold text-text-primary">{boundedWords(title)}</h2>
      <p className="max-w-[48ch] text-desktop-sm text-text-secondary">{boundedWords(description)}</p>
      {onRetry && <Button onClick={onRetry}>{retryLabel}</Button>}
      {onCopyDiagnostics && (
        <button
          type="button"
          onClick={onCopyDiagnostics}
          className="text-desktop-xs text-accent-current hover:underline focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none"
        >
          Copy diagnostics
        </button>
      )}
      <SupportLink subject={title} />
    </div>
  );
}
