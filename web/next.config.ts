import type { NextConfig } from 'next';
import { PHASE_PRODUCTION_BUILD } from 'next/constants';

// The component and frame galleries (`page.gallery.tsx`) are for tests only. With
// NORV_GALLERIES=1 they are pages too, and a build exports into out-galleries/, so the
// product's export (out/, packed into the executable) never holds them.
const GALLERIES_OUT_DIR = 'out-galleries';
// NORV_WEB_EXPORT_DIR names another export folder inside web/ for a build of the product's
// pages with settings of its own: the package's export (out-package) is built without the
// stand-in's feedback address, and must not replace the development build's out/.
const EXPORT_DIR_PATTERN = /^out-[a-z0-9-]+$/;
const PAGE_EXTENSIONS = ['tsx', 'ts', 'jsx', 'js'];

export default function nextConfig(phase: string): NextConfig {
  const withGalleries = process.env.NORV_GALLERIES === '1';
  const exportDir = process.env.NORV_WEB_EXPORT_DIR || undefined;
  if (
    exportDir &&
    (withGalleries || !EXPORT_DIR_PATTERN.test(exportDir) || exportDir === GALLERIES_OUT_DIR)
  ) {
    throw new Error(
      `NORV_WEB_EXPORT_DIR must be a folder named out-<name>, without the galleries: ${exportDir}`,
    );
  }
  const distDir = withGalleries ? GALLERIES_OUT_DIR : exportDir;
  return {
    // The console ships as a static export embedded in the native shell, so nothing
    // may depend on a Next.js server at run time.
    output: 'export',
    trailingSlash: false,
    images: { unoptimized: true },
    // The browser tests' build lets a test shorten the page's read time limit.
    env: { NORV_TEST_BUILD: withGalleries ? '1' : '0' },
    reactStrictMode: true,
    poweredByHeader: false,
    pageExtensions: withGalleries ? ['gallery.tsx', ...PAGE_EXTENSIONS] : PAGE_EXTENSIONS,
    // With a static export, a distDir other than ".next" names the export's folder while
    // the build's own files stay in .next.
    ...(distDir && phase === PHASE_PRODUCTION_BUILD ? { distDir } : {}),
  };
}
