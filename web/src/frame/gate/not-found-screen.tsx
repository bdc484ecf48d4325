import Link from 'next/link';
import { Compass } from 'lucide-react';

/** Shown inside the frame for paths the export does not serve. */
export function NotFoundScreen() {
  return (
    <div
      data-testid="not-found"
      className="flex min-h-[50vh] flex-col items-center justify-center gap-3 p-desktop-lg text-center"
    >
      <div className="flex h-14 w-14 items-center justify-center rounded-full bg-surface-overlay text-accent-current">
        <Compass aria-hidden size={26} />
      </div>
      <p className="text-desktop-xs font-semibold tracking-widest text-text-tertiary uppercase">404</p>
      <h1 className="text-desktop-xl font-semibold text-text-primary">Page not found</h1>
      <p className="text-desktop-sm text-text-secondary">This page doesn’t exist or has moved.</p>
      <Link
        href="/"
        className="inline-flex h-10 items-center rounded-data border border-transparent bg-accent-current px-4 text-desktop-sm font-medium text-text-inverse hover:brightness-110"
      >
        Back to Home
      </Link>
    </div>
  );
}
