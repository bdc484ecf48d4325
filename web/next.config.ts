import type { NextConfig } from 'next';
import { PHASE_PRODUCTION_BUILD } from 'next/constants';

// The component and frame galleries (`page.gallery.tsx`) are for tests only. With
// NORV_GALLERIES=1 they are pages too, and a build exports into out-galleries/, so the
// product's export (out/, packed into the executable) never holds them.
const GALLERIES_OUT_DIR = 'out-galleries';
const PAGE_EXTENSIONS = ['tsx', 'ts', 'jsx', 'js'];

export default function nextConfig(phase: string): NextConfig {
  const withGalleries = process.env.NORV_GALLERIES === '1';
  return {
    // The console ships as a static export embedded in the native shell, so nothing
    // may depend on a Next.js server at run time.
    output: 'export',
    trailingSlash: false,
    images: { unoptimized: true },
    reactStrictMode: true,
    poweredByHeader: false,
    pageExtensions: withGalleries ? ['gallery.tsx', ...PAGE_EXTENSIONS] : PAGE_EXTENSIONS,
    // With a static export, a distDir other than ".next" names the export's folder while
    // the build's own files stay in .next.
    ...(withGalleries && phase === PHASE_PRODUCTION_BUILD ? { distDir: GALLERIES_OUT_DIR } : {}),
  };
}
