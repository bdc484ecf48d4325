import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { installFakeShell, removeFakeShell } from '../fixtures/shell';
import { SETTLE_WAIT } from '@/test-support';
import {
  BROWSER_RELEASE_DELAY_MS,
  DOWNLOAD_FINISH_TIMEOUT_MS,
  DOWNLOAD_NOT_FINISHED_MESSAGE,
  DOWNLOAD_NOT_STARTED_MESSAGE,
  DOWNLOAD_START_TIMEOUT_MS,
  downloadCsv,
  resetDownloadsForTests,
  saveCsv,
  type DownloadOutcome,
} from './downloads';

const URL_ONE = 'blob:norv://app/1';

let createObjectURL: ReturnType<typeof vi.fn<(blob: Blob) => string>>;
let revokeObjectURL: ReturnType<typeof vi.fn<(url: string) => void>>;
let clicks: { href: string; download: string; isAttached: boolean }[];

beforeEach(() => {
  createObjectURL = vi.fn((_blob: Blob) => URL_ONE);
  revokeObjectURL = vi.fn();
  vi.stubGlobal('URL', Object.assign(URL, { createObjectURL, revokeObjectURL }));
  clicks = [];
  vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
    clicks.push({ href: this.href, download: this.download, isAttached: document.body.contains(this) });
  });
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  removeFakeShell();
  resetDownloadsForTests();
});

// Lets the page's awaited subscription and click run.
const settleMicrotasks = () => vi.advanceTimersByTimeAsync(0);

describe('downloads outside the shell', () => {
  it('clicks a temporary link to a CSV blob at once and releases the address only later', async () => {
    vi.useFakeTimers();
    downloadCsv('a,b\n1,2\n', 'metrics.csv');

    expect(clicks).toEqual([{ href: URL_ONE, download: 'metrics.csv', isAttached: true }]);
    const blob = createObjectURL.mock.calls[0]?.[0];
    expect(blob?.type).toBe('text/csv');
    expect(await blob?.text()).toBe('a,b\n1,2\n');
    expect(document.querySelector('a[download]')).toBeNull();
    expect(revokeObjectURL).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(BROWSER_RELEASE_DELAY_MS);
    expect(revokeObjectURL).toHaveBeenCalledWith(URL_ONE);
  });

  it('says the browser took the file, since it reports nothing more', async () => {
    await expect(saveCsv('x', 'x.csv')).resolves.toEqual({ status: 'handed-off' });
  });
});

describe('downloads inside the shell', () => {
  const finished = { url: URL_ONE, fileName: 'metrics (1).csv', path: '/home/u/Downloads/metrics (1).csv' };

  it.each<[string, [string, unknown][], number, DownloadOutcome]>([
    [
      'saved, with the name and path the shell chose',
      [
        ['download-started', { url: URL_ONE }],
        ['download-finished', finished],
      ],
      0,
      { status: 'saved', fileName: 'metrics (1).csv', path: '/home/u/Downloads/metrics (1).csv' },
    ],
    [
      'failed, with the shell\u2019s reason',
      [
        ['download-started', { url: URL_ONE }],
        ['download-failed', { url: URL_ONE, message: 'Cannot create the download folder' }],
      ],
      0,
      { status: 'failed', message: 'Cannot create the download folder' },
    ],
    [
      'failed when the shell never starts it (events for other addresses do not count)',
      [
        ['download-started', { url: 'blob:norv://app/other' }],
        ['download-finished', { ...finished, url: 'blob:norv://app/other' }],
        ['download-started', { url: null }],
      ],
      DOWNLOAD_START_TIMEOUT_MS,
      { status: 'failed', message: DOWNLOAD_NOT_STARTED_MESSAGE },
    ],
    [
      'failed when a started download never finishes',
      [['download-started', { url: URL_ONE }]],
      DOWNLOAD_FINISH_TIMEOUT_MS,
      { status: 'failed', message: DOWNLOAD_NOT_FINISHED_MESSAGE },
    ],
    [
      'not settled by a malformed event',
      [
        ['download-finished', { url: URL_ONE, path: 42 }],
        ['download-finished', finished],
      ],
      0,
      { status: 'saved', fileName: 'metrics (1).csv', path: '/home/u/Downloads/metrics (1).csv' },
    ],
  ])('is %s', async (_name, events, waitMs, expected) => {
    vi.useFakeTimers();
    const shell = installFakeShell(async () => null);
    let outcome: DownloadOutcome | undefined;
    void saveCsv('a,b\n', 'metrics.csv').then((value) => (outcome = value));
    await settleMicrotasks();
    expect(clicks).toEqual([{ href: URL_ONE, download: 'metrics.csv', isAttached: true }]);

    for (const [event, payload] of events) shell.emit(event, payload);
    // The address must outlive the start: the shell reads the blob after it.
    if (waitMs > 0) {
      await vi.advanceTimersByTimeAsync(waitMs - 1);
      expect(outcome).toBeUndefined();
      expect(revokeObjectURL).not.toHaveBeenCalled();
      await vi.advanceTimersByTimeAsync(1);
    } else {
      await settleMicrotasks();
    }
    expect(outcome).toEqual(expected);
    expect(revokeObjectURL).toHaveBeenCalledWith(URL_ONE);
  });

  it('subscribes once for every download of the page', async () => {
    const shell = installFakeShell(async () => null);
    let next = 0;
    createObjectURL.mockImplementation(() => `blob:norv://app/${++next}`);
    const first = saveCsv('1', 'a.csv');
    const second = saveCsv('2', 'b.csv');
    await vi.waitFor(() => expect(clicks).toHaveLength(2), SETTLE_WAIT);
    shell.emit('download-finished', { url: 'blob:norv://app/2', fileName: 'b.csv', path: '/d/b.csv' });
    shell.emit('download-finished', { url: 'blob:norv://app/1', fileName: 'a.csv', path: '/d/a.csv' });
    await expect(first).resolves.toMatchObject({ status: 'saved', fileName: 'a.csv' });
    await expect(second).resolves.toMatchObject({ status: 'saved', fileName: 'b.csv' });
    expect(shell.listen).toHaveBeenCalledTimes(3);
  });
});
