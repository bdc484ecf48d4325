export * from './gate';
export * from './fleet';
export * from './root';
