import { fileURLToPath } from 'node:url';

// The test export: the product's pages plus the galleries (see scripts/ensure-build.mjs).
export const WEB_OUT = fileURLToPath(new URL('../../../out-galleries', import.meta.url));
