'use client';

import { createContext, useContext, type ReactNode } from 'react';

/**
 * How the surface a control sits in (dialog, drawer, popover) closes itself. A tooltip shown
 * over a surface takes the Escape key first, since it lies above it; it passes the press on
 * through this, so one Escape closes the surface the user is in rather than only the tooltip
 * that its initial focus happened to raise.
 */
const SurfaceDismissContext = createContext<((event?: Event) => void) | null>(null);

export function SurfaceDismissProvider({
  onDismiss,
  children,
}: {
  /** Closes the surface; given the press, only when the surface is the top layer for it. */
  onDismiss: (event?: Event) => void;
  children: ReactNode;
}) {
  return <SurfaceDismissContext.Provider value={onDismiss}>{children}</SurfaceDismissContext.Provider>;
}

/** The nearest surface's close action; null outside any surface. */
export function useSurfaceDismiss(): ((event?: Event) => void) | null {
  return useContext(SurfaceDismissContext);
}
