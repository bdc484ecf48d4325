import { cn } from './lib/cn';

export const SUPPORT_ADDRESS = 'support@corvane.health';

export function supportMailto(subject?: string): string {
  return subject
    ? `mailto:${SUPPORT_ADDRESS}?subject=${encodeURIComponent(subject)}`
    : `mailto:${SUPPORT_ADDRESS}`;
}

export interface SupportLinkProps {
  subject?: string;
  className?: string;
}

export function SupportLink({ subject, className }: SupportLinkProps) {
  return (
    <a
      data-slot="support-link"
      href={supportMailto(subject)}
      className={cn(
        'text-desktop-xs text-text-secondary underline-offset-2 hover:text-text-primary hover:underline',
        className,
      )}
    >
      Report a problem
    </a>
  );
}
