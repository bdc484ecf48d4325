import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import * as core from '@/client-core';
import { ok, refused, stubBridge } from '../fixtures/bridge-stub';
import { parseRecipients } from './report-model';
import { ReportScheduler } from './report-scheduler';

// Typing and opening menus through Testing Library is slow on a busy machine.
vi.setConfig({ testTimeout: 20_000 });

vi.mock('@/client-core', async (original) => ({
  ...(await original<typeof core>()),
  getReportSchedules: vi.fn(),
}));

const listing = vi.mocked(core.getReportSchedules);

beforeEach(() => {
  listing.mockReset();
  listing.mockResolvedValue({
    success: false,
    error: { code: 'ENGINE_GAP', message: 'Report schedule listing has no Bridge endpoint yet' },
  });
});

describe('recipients', () => {
  it.each([
    [' a@x.org , ,b@x.org,', ['a@x.org', 'b@x.org']],
    ['   ', []],
  ])('%j sends %j', (text, expected) => {
    expect(parseRecipients(text)).toEqual(expected);
  });
});

describe('the report scheduler', () => {
  async function openForm() {
    const user = userEvent.setup();
    render(<ReportScheduler />);
    expect(
      await screen.findByText('No report schedules yet. Click "New Schedule" to create one.'),
    ).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'New Schedule' }));
    return user;
  }

  it('keeps "Create Schedule" disabled for a name of blanks, and sends a padded name as typed', async () => {
    const stub = stubBridge({
      'POST /api/norv/analytics/reports/schedule': (r) => ok({ id: 'schedule-1', ...JSON.parse(r.body!) }),
    });
    const user = await openForm();
    const name = screen.getByPlaceholderText('Weekly Overview Report');
    await user.type(name, '   ');
    expect(screen.getByRole('button', { name: 'Create Schedule' })).toBeDisabled();
    await user.type(name, 'Night ');
    await user.type(screen.getByLabelText('Recipients (comma-separated)'), 'a@x.org, ,b@x.org');
    await user.click(screen.getByRole('button', { name: 'Create Schedule' }));
    expect(await screen.findByText(/Night ” was created\./)).toBeInTheDocument();
    expect(JSON.parse(stub.requests[0]!.body!)).toEqual({
      name: '   Night ',
      cronExpression: '0 8 * * *',
      template: 'fleet',
      lookbackHours: 24,
      recipients: ['a@x.org', 'b@x.org'],
      format: 'html',
    });
    expect(screen.queryByPlaceholderText('Weekly Overview Report')).toBeNull();
    expect(listing).toHaveBeenCalledTimes(2);
  });

  it('keeps a refused schedule in the form and says why', async () => {
    stubBridge({
      'POST /api/norv/analytics/reports/schedule': () =>
        refused('recipient "ops team" is not an email address'),
    });
    const user = await openForm();
    await user.type(screen.getByPlaceholderText('Weekly Overview Report'), 'Weekly');
    await user.type(screen.getByLabelText('Recipients (comma-separated)'), 'ops team');
    await user.click(screen.getByRole('button', { name: 'Create Schedule' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('"ops team" is not an email address');
    expect(screen.getByPlaceholderText('Weekly Overview Report')).toHaveValue('Weekly');
  });

  it('generates a listed schedule now: sends its id, is busy, shows a refusal and reloads', async () => {
    listing.mockResolvedValue({
      success: true,
      data: [
        { id: 'schedule-7', name: 'Nightly', cronExpression: '0 8 * * *', template: 'labs', recipients: [] },
        { id: 'schedule-9', name: 'Weekly', cronExpression: '0 8 * * 1', recipients: [], lastRunAt: null },
      ],
    });
    let release: (answer: ReturnType<typeof ok>) => void = () => undefined;
    const stub = stubBridge({
      'POST /api/norv/analytics/reports/generate': () => new Promise((resolve) => (release = resolve)),
    });
    const user = userEvent.setup();
    render(<ReportScheduler />);
    const row = (await screen.findByText('Weekly')).closest('tr')!;
    expect(within(row).getByText('overview')).toBeInTheDocument();
    expect(within(row).getByText('Never')).toBeInTheDocument();
    await user.click(within(row).getByRole('button', { name: /Generate Now/ }));
    await waitFor(() => expect(stub.requests).toHaveLength(1));
    expect(JSON.parse(stub.requests[0]!.body!)).toEqual({ scheduleId: 'schedule-9' });
    expect(within(row).getByRole('button', { name: /Generate Now/ })).toBeDisabled();
    release(refused("No report schedule 'schedule-9'", 'NOT_FOUND'));
    expect(await screen.findByRole('alert')).toHaveTextContent("No report schedule 'schedule-9'");
    await waitFor(() => expect(listing).toHaveBeenCalledTimes(2));
  });
});
