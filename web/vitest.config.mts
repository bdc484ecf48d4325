import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

export default defineConfig({
  esbuild: { jsx: 'automatic' },
  resolve: {
    alias: { '@': fileURLToPath(new URL('./src', import.meta.url)) },
  },
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.{ts,tsx}'],
    setupFiles: ['./vitest.setup.ts'],
    reporters: ['dot'],
    restoreMocks: true,
    // CI runs these beside the real-window tests on a busy machine, where a test that takes a
    // second alone can take several; a hung test still fails.
    testTimeout: 20_000,
    // The same holds for expect.poll and, through the test support's wait, vi.waitFor.
    expect: { poll: { timeout: 10_000 } },
    unstubGlobals: true,
  },
});
