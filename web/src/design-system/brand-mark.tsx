/* eslint-disable @next/next/no-img-element -- a static export serves images as they are */
import { cn } from './lib/cn';

export interface BrandMarkProps {
  src: string;
  size?: number;
  alt?: string;
  className?: string;
}

export function BrandMark({ src, size = 16, alt = '', className }: BrandMarkProps) {
  return (
    <img
      data-slot="brand-mark"
      src={src}
      width={size}
      height={size}
      alt={alt}
      aria-hidden={alt ? undefined : true}
      className={cn('shrink-0 object-contain', className)}
    />
  );
}
