import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

// Browser tests drive the exported pages in a real Chromium; they run in Node and
// one file at a time, because each starts its own browser and servers.
export default defineConfig({
  resolve: {
    alias: { '@': fileURLToPath(new URL('./src', import.meta.url)) },
  },
  test: {
    environment: 'node',
    include: ['tests/browser/**/*.test.ts'],
    // The failed-read walks run on their own (vitest.walk.config.mts).
    exclude: [
      'tests/browser/failed-reads.test.ts',
      'tests/browser/one-read-fails.test.ts',
      '**/node_modules/**',
    ],
    reporters: ['default'],
    fileParallelism: false,
    testTimeout: 60_000,
    // A page that settles in a moment alone can take seconds beside other work.
    expect: { poll: { timeout: 15_000 } },
    hookTimeout: 120_000,
  },
});
