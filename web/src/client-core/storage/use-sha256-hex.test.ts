import { renderHook, waitFor } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { useSha256Hex } from './use-sha256-hex';

describe('useSha256Hex', () => {
  it('digests the UTF-8 bytes of the text', async () => {
    // SHA-256 of the UTF-8 bytes of "é" (c3 a9), not of its single UTF-16 unit.
    const { result } = renderHook(() => useSha256Hex('é'));
    await waitFor(() =>
      expect(result.current).toBe('4a99557e4033c3539de2eb65472017cad5f9557f7a0625a09f1c3f6e2ba69c4c'),
    );
  });

  it('is null for empty text and drops a result for an older text', async () => {
    const { result, rerender } = renderHook(({ text }) => useSha256Hex(text), { initialProps: { text: '' } });
    expect(result.current).toBeNull();
    rerender({ text: 'abc' });
    rerender({ text: 'abd' });
    await waitFor(() => expect(result.current).not.toBeNull());
    expect(result.current).toBe('a52d159f262b2c6ddb724a61840befc36eb30c88877a4030b65cbe86298449c9');
  });
});
