import { useId, type ReactNode } from 'react';
import { cn, boundedWords } from '@/design-system';

export interface SettingsSectionProps {
  title: string;
  description?: string;
  /** Shown beside the title, such as the organisation chip. */
  aside?: ReactNode;
  id?: string;
  className?: string;
  children: ReactNode;
}

/** One titled block of a settings tab, named by its heading for assistive technology. */
export function SettingsSection({
  title,
  description,
  aside,
  id,
  className,
  children,
}: SettingsSectionProps) {
  const headingId = useId();
  return (
    <section
      id={id}
      aria-labelledby={headingId}
      className={cn('rounded-surface border border-shell-border bg-surface-panel p-4', className)}
    >
      <div className="mb-3 flex flex-wrap items-center gap-2">
        <h2 id={headingId} className="text-desktop-base font-semibold text-text-primary">
          {title}
        </h2>
        {aside}
      </div>
      {description && <p className="-mt-2 mb-3 text-desktop-sm text-text-secondary">{description}</p>}
      {children}
    </section>
  );
}

export interface FieldProps {
  label: ReactNode;
  htmlFor: string;
  hint?: ReactNode;
  className?: string;
  children: ReactNode;
}

/** A label above its control. */
export function Field({ label, htmlFor, hint, className, children }: FieldProps) {
  return (
    <div className={cn('flex flex-col gap-1', className)}>
      <label htmlFor={htmlFor} className="text-desktop-xs font-medium text-text-secondary">
        {label}
      </label>
      {children}
      {hint && <p className="text-desktop-xs text-text-tertiary">{hint}</p>}
    </div>
  );
}

export function StatusLine({
  tone,
  children,
}: {
  tone: 'success' | 'error' | 'neutral';
  children: ReactNode;
}) {
  return (
    <p
      role="status"
      className={cn(
        'text-desktop-sm',
        tone === 'success' && 'text-status-success',
        tone === 'error' && 'text-status-error',
        tone === 'neutral' && 'text-text-secondary',
      )}
    >
      {boundedWords(children)}
    </p>
  );
}
