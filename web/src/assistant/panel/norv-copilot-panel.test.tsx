import { render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { NorvCopilotPanel } from './norv-copilot-panel';

vi.mock('next/navigation', () => ({
  usePathname: () => '/alert',
  useSearchParams: () => new URLSearchParams('alertId=case 7'),
  useRouter: () => ({ push: vi.fn() }),
}));

beforeEach(() => {
  // No Bridge here: every read fails, which leaves the links to check.
  vi.stubGlobal(
    'fetch',
    vi.fn(async () => Promise.reject(new TypeError('offline'))),
  );
  vi.stubGlobal(
    'ResizeObserver',
    class {
      observe() {}
      unobserve() {}
      disconnect() {}
    },
  );
  Element.prototype.scrollIntoView ??= () => undefined;
});

describe('the product panel', () => {
  it("links to the AI settings with the screen's query in the return target", async () => {
    render(<NorvCopilotPanel onClose={() => undefined} />);
    const link = await screen.findByRole('link', { name: 'Open AI settings' });
    const href = new URL(link.getAttribute('href')!, 'https://norv.invalid');
    expect(href.pathname).toBe('/settings');
    expect(href.searchParams.get('tab')).toBe('ai');
    expect(href.searchParams.get('returnTo')).toBe('/alert?alertId=case+7');
  });
});
