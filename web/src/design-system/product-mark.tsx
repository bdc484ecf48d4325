import type { ReactNode } from 'react';
import { cn } from './lib/cn';

export type ProductKey = 'quillet' | 'tamsel' | 'norv' | 'ferrow' | 'vendral' | 'launcher';

const GLYPHS: Record<ProductKey, ReactNode> = {
  quillet: <path d="M6 18 L18 6 M10 6 h8 v8" />,
  tamsel: (
    <>
      <path d="M5 7 h14" />
      <path d="M12 7 v12" />
      <circle cx="12" cy="19" r="1.4" fill="currentColor" stroke="none" />
    </>
  ),
  norv: (
    <>
      <circle cx="12" cy="12" r="6" />
      <circle cx="12" cy="12" r="1.4" fill="currentColor" stroke="none" />
      <path d="M16.5 16.5 L20 20" />
    </>
  ),
  ferrow: <path d="M5 12 h10 l-4 -4 M15 12 l-4 4 M19 5 v14" />,
  vendral: <path d="M5 6 l7 13 l7 -13" />,
  launcher: (
    <>
      <rect x="5" y="5" width="5" height="5" rx="1" />
      <rect x="14" y="5" width="5" height="5" rx="1" />
      <rect x="5" y="14" width="5" height="5" rx="1" />
      <rect x="14" y="14" width="5" height="5" rx="1" />
    </>
  ),
};

export interface ProductMarkProps {
  product: ProductKey;
  size?: number;
  className?: string;
}

export function ProductMark({ product, size = 20, className }: ProductMarkProps) {
  return (
    <svg
      data-slot="product-mark"
      data-product={product}
      aria-hidden
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={1.75}
      strokeLinecap="round"
      strokeLinejoin="round"
      className={cn('shrink-0', className)}
    >
      {GLYPHS[product]}
    </svg>
  );
}
