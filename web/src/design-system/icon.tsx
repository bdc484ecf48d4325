import type { LucideIcon, LucideProps } from 'lucide-react';
import { cn } from './lib/cn';

const SIZES = { sm: 14, md: 16, lg: 20 } as const;
const STROKES = { sm: 1.75, md: 1.75, lg: 1.5 } as const;

export type IconSize = keyof typeof SIZES;

export interface IconProps extends Omit<LucideProps, 'size' | 'ref'> {
  icon: LucideIcon;
  size?: IconSize;
}

/** A lucide icon at one of the kit's sizes, hidden from assistive technology unless labelled. */
export function Icon({ icon: Glyph, size = 'md', strokeWidth, className, ...rest }: IconProps) {
  const isLabelled = Boolean(rest['aria-label']);
  return (
    <Glyph
      data-slot="icon"
      aria-hidden={isLabelled ? undefined : true}
      size={SIZES[size]}
      strokeWidth={strokeWidth ?? STROKES[size]}
      className={cn('shrink-0', className)}
      {...rest}
    />
  );
}
