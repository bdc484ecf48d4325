import { describe, expect, it, vi } from 'vitest';
import { downloadCsv } from './downloads';

describe('downloadCsv', () => {
  it('clicks a temporary link to a CSV blob, then removes the link and releases the address', async () => {
    const createObjectURL = vi.fn((_blob: Blob) => 'blob:norv/1');
    const revokeObjectURL = vi.fn();
    vi.stubGlobal('URL', Object.assign(URL, { createObjectURL, revokeObjectURL }));
    let clicked: { href: string; download: string; isAttached: boolean } | null = null;
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked = { href: this.href, download: this.download, isAttached: document.body.contains(this) };
    });

    downloadCsv('a,b\n1,2\n', 'metrics.csv');

    expect(clicked).toEqual({ href: 'blob:norv/1', download: 'metrics.csv', isAttached: true });
    const blob = createObjectURL.mock.calls[0]?.[0];
    expect(blob?.type).toBe('text/csv');
    expect(await blob?.text()).toBe('a,b\n1,2\n');
    expect(document.querySelector('a[download]')).toBeNull();
    expect(revokeObjectURL).toHaveBeenCalledWith('blob:norv/1');
  });
});
