import type { NextConfig } from 'next';

// The component and frame galleries (`page.gallery.tsx`) are for the browser tests only.
// With NORV_GALLERIES=1 the build also treats them as pages and exports into out-galleries/,
// so the product's export (out/, packed into the executable) never holds them.
export const GALLERIES_OUT_DIR = 'out-galleries';
const withGalleries = process.env.NORV_GALLERIES === '1';
const PAGE_EXTENSIONS = ['tsx', 'ts', 'jsx', 'js'];

// The console ships as a static export embedded in the native shell, so nothing
// may depend on a Next.js server at run time.
const nextConfig: NextConfig = {
  output: 'export',
  trailingSlash: false,
  images: { unoptimized: true },
  reactStrictMode: true,
  poweredByHeader: false,
  // With a static export a distDir other than ".next" names the export folder; the build's
  // own files stay in .next.
  ...(withGalleries
    ? { pageExtensions: ['gallery.tsx', ...PAGE_EXTENSIONS], distDir: GALLERIES_OUT_DIR }
    : { pageExtensions: PAGE_EXTENSIONS }),
};

export default nextConfig;
