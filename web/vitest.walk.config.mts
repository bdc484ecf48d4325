import { defineConfig } from 'vitest/config';
import browser from './vitest.browser.config.mts';

// The walk of every route with the Bridge's API failing, run on its own so the other
// browser tests keep their time.
export default defineConfig({
  ...browser,
  test: { ...browser.test, include: ['tests/browser/failed-reads.test.ts'], exclude: [] },
});
