import { fileURLToPath } from 'node:url';

export const WEB_OUT = fileURLToPath(new URL('../../../out', import.meta.url));
