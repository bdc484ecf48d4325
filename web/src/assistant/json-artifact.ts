import { saveBlob, type DownloadOutcome } from '@/client-core';

/**
 * Saves a value as a JSON file, indented by two spaces, under the given name, and
 * resolves with what became of it: inside the shell, the file in the download folder
 * or the shell's reason for failing. Outside a document nothing is saved.
 */
export function downloadJsonArtifact(fileName: string, value: unknown): Promise<DownloadOutcome> {
  if (typeof document === 'undefined') {
    return Promise.resolve({ status: 'failed', message: 'There is no page to save the file from.' });
  }
  let text: string;
  try {
    text = JSON.stringify(value, null, 2) ?? 'null';
  } catch {
    return Promise.resolve({ status: 'failed', message: 'The file could not be written as JSON.' });
  }
  return saveBlob(new Blob([text], { type: 'application/json' }), fileName);
}
