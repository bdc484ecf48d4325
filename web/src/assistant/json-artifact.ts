import { downloadBlob } from '@/client-core';

/** Saves a value as a JSON file under the given name; outside a document it does nothing. */
export function downloadJsonArtifact(fileName: string, value: unknown): void {
  if (typeof document === 'undefined') return;
  const blob = new Blob([JSON.stringify(value, null, 2)], { type: 'application/json' });
  downloadBlob(blob, fileName);
}
