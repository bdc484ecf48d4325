import { fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it } from 'vitest';
import { kvStore } from '@/client-core';
import { AnnouncementBar } from './announcement-bar';

beforeEach(() => kvStore.remove('corvane:announcement:beta'));

describe('AnnouncementBar', () => {
  it('stays dismissed under its key', () => {
    const { unmount } = render(<AnnouncementBar message="Public beta" dismissKey="beta" />);
    fireEvent.click(screen.getByRole('button', { name: 'Dismiss announcement' }));
    expect(screen.queryByRole('status')).not.toBeInTheDocument();
    expect(kvStore.getString('corvane:announcement:beta')).toBe('1');
    unmount();
    render(<AnnouncementBar message="Public beta" dismissKey="beta" />);
    expect(screen.queryByRole('status')).not.toBeInTheDocument();
  });

  it('offers a link with an address, a button without, and no dismiss without a key', () => {
    render(
      <>
        <AnnouncementBar message="One" ctaLabel="Read more" ctaHref="/settings" />
        <AnnouncementBar message="Two" ctaLabel="Retry" onCta={() => undefined} />
      </>,
    );
    expect(screen.getByRole('link', { name: 'Read more' })).toHaveAttribute('href', '/settings');
    expect(screen.getByRole('button', { name: 'Retry' })).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Dismiss announcement' })).not.toBeInTheDocument();
  });
});
