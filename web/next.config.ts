import type { NextConfig } from 'next';

// The console ships as a static export embedded in the native shell, so nothing
// may depend on a Next.js server at run time.
const nextConfig: NextConfig = {
  output: 'export',
  trailingSlash: false,
  images: { unoptimized: true },
  reactStrictMode: true,
  poweredByHeader: false,
};

export default nextConfig;
