import { act, render, renderHook, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { ReactNode } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ToastProvider, useToast, useToastOptional } from './toast';

const wrapper = ({ children }: { children: ReactNode }) => <ToastProvider>{children}</ToastProvider>;

describe('toasts', () => {
  afterEach(() => vi.useRealTimers());

  it('keeps the five newest, numbering ids as it goes', () => {
    const { result } = renderHook(() => useToast(), { wrapper });
    const ids: string[] = [];
    act(() => {
      for (let i = 1; i <= 6; i++) ids.push(result.current.info(`Toast ${i}`));
    });
    expect(ids[0]).toMatch(/^toast-\d+$/);
    expect(Number(ids[5]!.slice(6)) - Number(ids[0]!.slice(6))).toBe(5);
    expect(screen.queryByText('Toast 1')).toBeNull();
    expect(screen.getAllByRole('status').map((toast) => toast.textContent)).toEqual([
      'Toast 2',
      'Toast 3',
      'Toast 4',
      'Toast 5',
      'Toast 6',
    ]);
  });

  it('removes a timed toast after its duration and keeps one with duration 0 until dismissed', async () => {
    vi.useFakeTimers();
    const { result } = renderHook(() => useToast(), { wrapper });
    act(() => {
      result.current.success('Saved');
      result.current.warning('Sticky', { duration: 0 });
    });
    act(() => vi.advanceTimersByTime(5000));
    expect(screen.queryByText('Saved')).toBeNull();
    act(() => vi.advanceTimersByTime(60_000));
    expect(screen.getByText('Sticky')).toBeInTheDocument();
    vi.useRealTimers();
    await userEvent.click(screen.getByRole('button', { name: 'Dismiss notification' }));
    expect(screen.queryByText('Sticky')).toBeNull();
  });

  it('announces errors as alerts and runs the action', async () => {
    const onClick = vi.fn();
    const { result } = renderHook(() => useToast(), { wrapper });
    act(() => {
      result.current.error('Upload failed', {
        description: 'Disk full',
        action: { label: 'Retry', onClick },
      });
    });
    expect(screen.getByRole('alert')).toHaveTextContent('Upload failedDisk full');
    await userEvent.click(screen.getByRole('button', { name: 'Retry' }));
    expect(onClick).toHaveBeenCalledOnce();
    expect(document.querySelector('[data-slot="toast-region"]')).toHaveAttribute('aria-live', 'polite');
  });

  it('fails outside a provider, while the optional hook yields null', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => render(<Probe />)).toThrow('useToast must be used within ToastProvider');
    expect(renderHook(() => useToastOptional()).result.current).toBeNull();
  });
});

function Probe() {
  useToast();
  return null;
}
