import type { HTMLAttributes } from 'react';
import { cn } from './lib/cn';

export interface CardProps extends HTMLAttributes<HTMLDivElement> {
  interactive?: boolean;
}

export function Card({ interactive = false, className, ...rest }: CardProps) {
  return (
    <div
      data-slot="card"
      className={cn(
        'rounded-surface border border-shell-border bg-surface-panel',
        interactive &&
          'cursor-pointer transition-[background-color,box-shadow] duration-fast hover:bg-surface-overlay hover:shadow-console-md',
        className,
      )}
      {...rest}
    />
  );
}

export function CardHeader({ className, ...rest }: HTMLAttributes<HTMLDivElement>) {
  return <div data-slot="card-header" className={cn('p-desktop-md pb-desktop-sm', className)} {...rest} />;
}

export function CardTitle({ className, ...rest }: HTMLAttributes<HTMLHeadingElement>) {
  return (
    <h3
      data-slot="card-title"
      className={cn('text-desktop-lg font-semibold text-text-primary', className)}
      {...rest}
    />
  );
}

export function CardDescription({ className, ...rest }: HTMLAttributes<HTMLParagraphElement>) {
  return (
    <p
      data-slot="card-description"
      className={cn('text-desktop-sm text-text-secondary', className)}
      {...rest}
    />
  );
}

export function CardContent({ className, ...rest }: HTMLAttributes<HTMLDivElement>) {
  return <div data-slot="card-content" className={cn('p-desktop-md pt-0', className)} {...rest} />;
}
