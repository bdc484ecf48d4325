import { z } from 'zod';

import { isInShell, listenShellEvent } from '../shell-bridge';

/**
 * What became of a file the page asked to save.
 * - "saved": the shell wrote it, under `fileName` (its final, possibly numbered name) at `path`;
 * - "handed-off": a browser outside the shell took it and does not say what it did with it;
 * - "failed": nothing was saved, and `message` says why.
 */
export type DownloadOutcome =
  | { status: 'saved'; fileName: string; path: string }
  | { status: 'handed-off' }
  | { status: 'failed'; message: string };

// The shell answers each download of the page with "download-started", then
// "download-finished" or "download-failed", naming the blob: address the page clicked.
export const DOWNLOAD_STARTED_EVENT = 'download-started';
export const DOWNLOAD_FINISHED_EVENT = 'download-finished';
export const DOWNLOAD_FAILED_EVENT = 'download-failed';

/** How long the shell may take to start a download before it counts as failed. */
export const DOWNLOAD_START_TIMEOUT_MS = 15_000;
/** How long a started download may take to finish before it counts as failed. */
export const DOWNLOAD_FINISH_TIMEOUT_MS = 120_000;
/** Outside the shell nothing reports the end, so the address is released after this delay. */
export const BROWSER_RELEASE_DELAY_MS = 60_000;

export const DOWNLOAD_NOT_STARTED_MESSAGE = 'The download did not start.';
export const DOWNLOAD_NOT_FINISHED_MESSAGE = 'The download did not finish in time.';
export const NO_DOCUMENT_MESSAGE = 'There is no page to save the file from.';

const downloadEventSchema = z.object({
  url: z.string().nullable(),
  fileName: z.string().optional(),
  path: z.string().optional(),
  message: z.string().optional(),
});

interface PendingDownload {
  onStarted(): void;
  onSettled(outcome: DownloadOutcome): void;
}

const pending = new Map<string, PendingDownload>();
let subscription: Promise<boolean> | null = null;

function handleEvent(event: string, payload: unknown): void {
  const parsed = downloadEventSchema.safeParse(payload);
  if (!parsed.success || parsed.data.url === null) return;
  const download = pending.get(parsed.data.url);
  if (!download) return;
  const { fileName, path, message } = parsed.data;
  if (event === DOWNLOAD_STARTED_EVENT) download.onStarted();
  else if (event === DOWNLOAD_FINISHED_EVENT && fileName !== undefined && path !== undefined) {
    download.onSettled({ status: 'saved', fileName, path });
  } else if (event === DOWNLOAD_FAILED_EVENT) {
    download.onSettled({ status: 'failed', message: message ?? 'The download failed.' });
  }
}

// One subscription to the three events serves every download of the page.
function listenToShell(): Promise<boolean> {
  subscription ??= Promise.all(
    [DOWNLOAD_STARTED_EVENT, DOWNLOAD_FINISHED_EVENT, DOWNLOAD_FAILED_EVENT].map((event) =>
      listenShellEvent(event, (payload) => handleEvent(event, payload)),
    ),
  ).then((unlisteners) => {
    const isListening = unlisteners.every((unlisten) => unlisten !== null);
    if (!isListening) {
      unlisteners.forEach((unlisten) => unlisten?.());
      subscription = null;
    }
    return isListening;
  });
  return subscription;
}

function clickDownloadLink(url: string, fileName: string): void {
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.style.display = 'none';
  document.body.appendChild(link);
  try {
    link.click();
  } finally {
    link.remove();
  }
}

function handOffToBrowser(url: string, fileName: string): DownloadOutcome {
  try {
    clickDownloadLink(url, fileName);
  } finally {
    // Released later, not at once: a browser may still be reading the blob after the click.
    setTimeout(() => URL.revokeObjectURL(url), BROWSER_RELEASE_DELAY_MS);
  }
  return { status: 'handed-off' };
}

/**
 * Saves a blob under a file name and resolves with what became of it; never rejects. Inside
 * the shell the file goes to the user's download folder and the outcome is the shell's own
 * answer; the blob's temporary address stays alive until the shell has finished with it.
 */
export async function saveBlob(blob: Blob, fileName: string): Promise<DownloadOutcome> {
  if (typeof document === 'undefined') return { status: 'failed', message: NO_DOCUMENT_MESSAGE };
  const url = URL.createObjectURL(blob);
  if (!isInShell() || !(await listenToShell())) return handOffToBrowser(url, fileName);
  return new Promise<DownloadOutcome>((resolve) => {
    const settle = (outcome: DownloadOutcome) => {
      clearTimeout(timer);
      pending.delete(url);
      URL.revokeObjectURL(url);
      resolve(outcome);
    };
    let timer = setTimeout(
      () => settle({ status: 'failed', message: DOWNLOAD_NOT_STARTED_MESSAGE }),
      DOWNLOAD_START_TIMEOUT_MS,
    );
    pending.set(url, {
      onStarted: () => {
        clearTimeout(timer);
        timer = setTimeout(
          () => settle({ status: 'failed', message: DOWNLOAD_NOT_FINISHED_MESSAGE }),
          DOWNLOAD_FINISH_TIMEOUT_MS,
        );
      },
      onSettled: settle,
    });
    try {
      clickDownloadLink(url, fileName);
    } catch (error) {
      settle({ status: 'failed', message: error instanceof Error ? error.message : String(error) });
    }
  });
}

/** Saves text as a CSV file; see `saveBlob`. */
export function saveCsv(text: string, fileName: string): Promise<DownloadOutcome> {
  return saveBlob(new Blob([text], { type: 'text/csv' }), fileName);
}

/** Saves a blob under a file name, for callers that do not need the outcome. */
export function downloadBlob(blob: Blob, fileName: string): void {
  void saveBlob(blob, fileName);
}

/** Saves text as a CSV file, for callers that do not need the outcome. */
export function downloadCsv(text: string, fileName: string): void {
  void saveCsv(text, fileName);
}

/** Forgets the shell subscription and pending downloads; for tests. */
export function resetDownloadsForTests(): void {
  pending.clear();
  subscription = null;
}
