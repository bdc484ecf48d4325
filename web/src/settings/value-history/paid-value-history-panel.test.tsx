import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { createValueLedger, type LedgerStorage } from '@/client-core';
import { PaidValueHistoryPanel } from './paid-value-history-panel';

// Rendering and clicking through a dozen rows must not fail on a busy machine.
vi.setConfig({ testTimeout: 20_000 });

const CATCH = 'norv/paid_actionable_catch_recorded';
const REDUCTION = 'norv/paid_investigation_time_reduction_recorded';

function memoryStorage(): LedgerStorage & { failWrites: boolean } {
  const values = new Map<string, string>();
  return {
    failWrites: false,
    getItem: (key) => values.get(key) ?? null,
    setItem(key, value) {
      if (this.failWrites) throw new Error('quota');
      values.set(key, value);
    },
    removeItem(key) {
      if (this.failWrites) throw new Error('quota');
      values.delete(key);
    },
  };
}

function ledgerWith(events: string[]) {
  const storage = memoryStorage();
  let minute = 0;
  const ledger = createValueLedger({
    namespace: 'norv',
    storage,
    clock: () => new Date(Date.UTC(2026, 0, 1, 8, minute++)),
  });
  for (const event of events) {
    ledger.record(
      event,
      event === CATCH
        ? { surface: 'desktop', catchKind: 'drift' }
        : { surface: 'desktop', reductionBucket: 'under_15m' },
    );
  }
  return { ledger, storage };
}

const cell = (label: string) => screen.getByText(label).nextElementSibling?.textContent;

describe('PaidValueHistoryPanel', () => {
  it('counts every receipt and lists the ten newest', () => {
    const { ledger } = ledgerWith([CATCH, REDUCTION, REDUCTION, ...Array<string>(9).fill(REDUCTION)]);
    render(<PaidValueHistoryPanel repository={ledger} productName="Norv" />);
    expect(cell('Completed outcomes')).toBe('12');
    expect(cell('First value moments')).toBe('1');
    expect(cell('Repeat value moments')).toBe('11');
    const rows = within(screen.getByRole('list', { name: 'Recent value outcomes' })).getAllByRole('listitem');
    expect(rows).toHaveLength(10);
    expect(rows[0]).toHaveTextContent('Investigation time saved');
    expect(screen.getByText(/Norv keeps this content-free evidence on this device/)).toBeInTheDocument();
  });

  it('disables export and clear while empty', () => {
    const { ledger } = ledgerWith([]);
    render(<PaidValueHistoryPanel repository={ledger} productName="Norv" />);
    expect(screen.getByText('Completed paid-value outcomes will appear here.')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Export JSON' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Clear history' })).toBeDisabled();
  });

  it('shows a receipt recorded elsewhere at once', () => {
    const { ledger } = ledgerWith([CATCH]);
    render(<PaidValueHistoryPanel repository={ledger} productName="Norv" />);
    act(() => {
      ledger.record(REDUCTION, { surface: 'desktop', reductionBucket: 'over_4h' });
    });
    expect(cell('Completed outcomes')).toBe('2');
    expect(within(screen.getByRole('list')).getAllByRole('listitem')[0]).toHaveTextContent(
      'Investigation time saved',
    );
  });

  it('exports the ledger document under the product file name', async () => {
    const { ledger } = ledgerWith([CATCH]);
    const download = vi.fn();
    render(<PaidValueHistoryPanel repository={ledger} productName="Norv" download={download} />);
    await userEvent.click(screen.getByRole('button', { name: 'Export JSON' }));
    expect(download).toHaveBeenCalledWith('norv-value-history.json', expect.any(String));
    const document = JSON.parse(download.mock.calls[0]![1] as string);
    expect(document.receipts).toHaveLength(1);
    expect(document.receipts[0].event).toBe(CATCH);
  });

  it('clears only after confirmation', async () => {
    const user = userEvent.setup();
    const { ledger } = ledgerWith([CATCH, REDUCTION]);
    render(<PaidValueHistoryPanel repository={ledger} productName="Norv" />);
    await user.click(screen.getByRole('button', { name: 'Clear history' }));
    await user.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(cell('Completed outcomes')).toBe('2');
    await user.click(screen.getByRole('button', { name: 'Clear history' }));
    await user.click(screen.getByRole('button', { name: 'Confirm clear' }));
    expect(cell('Completed outcomes')).toBe('0');
    expect(screen.getByRole('button', { name: 'Clear history' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Export JSON' })).toBeDisabled();
  });

  it('says so when the ledger refuses to clear', async () => {
    const user = userEvent.setup();
    const { ledger, storage } = ledgerWith([CATCH]);
    render(<PaidValueHistoryPanel repository={ledger} productName="Norv" />);
    storage.failWrites = true;
    await user.click(screen.getByRole('button', { name: 'Clear history' }));
    await user.click(screen.getByRole('button', { name: 'Confirm clear' }));
    expect(screen.getByText('Could not clear history')).toBeInTheDocument();
    expect(cell('Completed outcomes')).toBe('1');
  });
});
