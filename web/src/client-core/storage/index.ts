export { kvStore, kvStorage, SHELL_STORE_FILE, type WebStorageLike } from './kv-store';
export { useKvHydrated } from './use-kv-hydrated';
export * from './preferences';
export * from './downloads';
export * from './use-sha256-hex';
