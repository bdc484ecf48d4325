import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

// The walks of every route with the Bridge's API failing, and of each screen with one of
// its reads failing alone, run on their own (like the other
// browser tests: in Node, against the exported pages) so those keep their time.
export default defineConfig({
  resolve: {
    alias: { '@': fileURLToPath(new URL('./src', import.meta.url)) },
  },
  test: {
    environment: 'node',
    include: ['tests/browser/failed-reads.test.ts', 'tests/browser/one-read-fails.test.ts'],
    reporters: ['default'],
    fileParallelism: false,
    testTimeout: 60_000,
    // A page that settles in a moment alone can take seconds beside other work.
    expect: { poll: { timeout: 15_000 } },
    hookTimeout: 120_000,
  },
});
