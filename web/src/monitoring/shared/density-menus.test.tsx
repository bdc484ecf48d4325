import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { ReactElement } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { FleetTopFailing } from '../dashboards/top-failing-table';
import { ok, stubBridge } from '../fixtures/bridge-stub';
import { SourcesPage } from '../sources/sources-page';

vi.setConfig({ testTimeout: 20_000 });
vi.mock('next/navigation', () => ({ useRouter: () => ({ push: vi.fn() }), usePathname: () => '/' }));

// The frame's density chord cycles the sources list only; a menu shows it only where it acts.
describe('the key cap of a density menu', () => {
  it.each<[string, () => ReactElement, string | null]>([
    ['the sources list', () => <SourcesPage />, 'Ctrl Shift D'],
    ['the fleet ranking', () => <FleetTopFailing items={[]} />, null],
  ])('on %s', async (_table, element, chord) => {
    stubBridge({ 'GET /api/norv/sources': () => ok([]), 'GET /api/norv/sources/config': () => ok([]) });
    render(element());
    await userEvent.click(await screen.findByRole('button', { name: 'Row density' }));
    const menu = screen.getByRole('dialog', { name: 'Row density' });
    const caps = menu.querySelectorAll('kbd');
    expect([...caps].map((cap) => cap.textContent)).toEqual(chord ? [chord] : []);
    expect(within(menu).getByRole('radio', { name: 'Dense' })).toBeInTheDocument();
  });
});
