import { describe, expect, it, vi } from 'vitest';
import { downloadJsonArtifact } from './json-artifact';

describe('downloadJsonArtifact', () => {
  it('saves the value as JSON indented by two spaces under the given name', async () => {
    const blobs: Blob[] = [];
    vi.stubGlobal('URL', {
      ...URL,
      createObjectURL: (blob: Blob) => (blobs.push(blob), 'blob:x'),
      revokeObjectURL: vi.fn(),
    });
    const clicked: string[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push(this.download);
    });
    const outcome = await downloadJsonArtifact('history.json', { a: [1, { b: 'ü' }] });
    expect(outcome).toEqual({ status: 'handed-off' });
    expect(clicked).toEqual(['history.json']);
    expect(blobs[0]?.type).toBe('application/json');
    expect(await blobs[0]?.text()).toBe('{\n  "a": [\n    1,\n    {\n      "b": "ü"\n    }\n  ]\n}');
  });

  it('reports a value that cannot be written as JSON instead of saving a broken file', async () => {
    const cyclic: Record<string, unknown> = {};
    cyclic.self = cyclic;
    expect(await downloadJsonArtifact('x.json', cyclic)).toEqual({
      status: 'failed',
      message: 'The file could not be written as JSON.',
    });
  });
});
