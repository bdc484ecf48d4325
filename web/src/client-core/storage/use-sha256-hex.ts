'use client';

import { useEffect, useState } from 'react';

export async function sha256Hex(text: string): Promise<string> {
  const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(text));
  return Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, '0')).join('');
}

/**
 * The hex SHA-256 of a text's UTF-8 bytes; null while computing, for empty
 * text and when the digest fails. A result for an older text is dropped.
 */
export function useSha256Hex(text: string | null | undefined): string | null {
  const [result, setResult] = useState<{ text: string; hex: string | null } | null>(null);

  useEffect(() => {
    if (!text) return;
    let isCurrent = true;
    sha256Hex(text).then(
      (hex) => isCurrent && setResult({ text, hex }),
      () => isCurrent && setResult({ text, hex: null }),
    );
    return () => {
      isCurrent = false;
    };
  }, [text]);

  return text && result?.text === text ? result.hex : null;
}
