'use client';

import { createContext, useContext, type ReactNode } from 'react';

export type ProductAccent = 'cyan' | 'mint' | 'violet' | 'citron' | 'slate';

const ProductAccentContext = createContext<ProductAccent | null>(null);

export interface ProductAccentProviderProps {
  accent: ProductAccent | null;
  children: ReactNode;
}

/** Hands the current product accent to descendants, portalled ones included. */
export function ProductAccentProvider({ accent, children }: ProductAccentProviderProps) {
  return <ProductAccentContext.Provider value={accent}>{children}</ProductAccentContext.Provider>;
}

export function useProductAccent(): ProductAccent | null {
  return useContext(ProductAccentContext);
}

/**
 * The accent a portalled surface should carry: the one in effect around the focused
 * element, else the first one set anywhere in the document.
 */
export function findDocumentAccent(doc: Document = document): string | null {
  const active = doc.activeElement;
  const nearest = active?.closest<HTMLElement>('[data-product-accent]');
  const found = nearest ?? doc.querySelector<HTMLElement>('[data-product-accent]');
  return found?.getAttribute('data-product-accent') ?? null;
}
