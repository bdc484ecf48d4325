import { Loader2 } from 'lucide-react';
import type { ButtonHTMLAttributes, ReactNode } from 'react';
import { cn } from './lib/cn';

export type ButtonVariant = 'primary' | 'secondary' | 'ghost' | 'danger';
export type ButtonSize = 'sm' | 'md' | 'lg';

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
  size?: ButtonSize;
  loading?: boolean;
  leftIcon?: ReactNode;
  rightIcon?: ReactNode;
}

const VARIANTS: Record<ButtonVariant, string> = {
  primary:
    'bg-accent-current text-text-inverse border-accent-current/30 shadow-console-sm hover:brightness-110 active:translate-y-px',
  secondary: 'bg-transparent text-text-primary border-border-default hover:bg-surface-overlay',
  ghost:
    'bg-transparent text-text-secondary border-transparent hover:text-text-primary hover:bg-surface-overlay/60',
  danger: 'bg-transparent text-status-error border-status-error/60 hover:bg-status-error/10',
};

const SIZES: Record<ButtonSize, string> = {
  sm: 'h-9 px-3 text-desktop-sm',
  md: 'h-10 px-4 text-desktop-sm',
  lg: 'h-11 px-6 text-desktop-base',
};

export function Button({
  variant = 'primary',
  size = 'md',
  loading = false,
  leftIcon,
  rightIcon,
  disabled,
  className,
  children,
  title,
  type = 'button',
  ...rest
}: ButtonProps) {
  const label = typeof children === 'string' ? children : undefined;
  return (
    <button
      data-slot="button"
      data-variant={variant}
      type={type}
      title={title ?? label}
      disabled={disabled || loading}
      aria-busy={loading || undefined}
      className={cn(
        'inline-flex min-w-0 items-center justify-center gap-2 rounded-data border font-medium whitespace-nowrap',
        'transition-[background-color,filter,transform] duration-fast ease-default',
        'focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-accent-current',
        'disabled:cursor-not-allowed disabled:opacity-50',
        VARIANTS[variant],
        SIZES[size],
        className,
      )}
      {...rest}
    >
      {loading ? <Loader2 aria-hidden size={16} className="shrink-0 animate-spin" /> : leftIcon}
      {label !== undefined ? <span className="truncate">{label}</span> : children}
      {rightIcon}
    </button>
  );
}
