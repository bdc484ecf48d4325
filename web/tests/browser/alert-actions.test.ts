import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { defineStandInSuite } from './support/standin-suite';

// The writes an operator makes on alert cases, in Chromium against the stand-in Bridge:
// what the Bridge recorded for each, and what the screen shows after.

const suite = defineStandInSuite({ NORV_STANDIN_ALERTS_PER_HOUR: '0', NORV_STANDIN_ALERT_CASES: '27' });

const poll = <T>(read: () => Promise<T> | T) => expect.poll(read, { timeout: 15_000 });
const rows = (page: Page) => page.locator('[data-cv-row-id]');

/** The number of rows the queue shows once its first answer is in; earlier tests resolve cases. */
async function listed(page: Page): Promise<number> {
  await poll(() => rows(page).count()).toBeGreaterThan(0);
  return rows(page).count();
}

interface RecordedCase {
  status: string;
  assignee: { userId: string; displayName: string } | null;
  acknowledgedAt: string | null;
}

interface ActivityEntry {
  kind: string;
  metadata?: Record<string, unknown>;
}

/** The case as the Bridge holds it now. */
async function caseAlert(id: string): Promise<RecordedCase> {
  const answer = (await suite.bridge.control('GET', `/api/norv/alerts/${id}`)) as { alert: RecordedCase };
  return answer.alert;
}

async function activity(id: string): Promise<ActivityEntry[]> {
  return (await suite.bridge.control('GET', `/api/norv/alerts/${id}/activity`)) as ActivityEntry[];
}

const kinds = async (id: string) => (await activity(id)).map((entry) => entry.kind);

describe('writes from the alert workspace', () => {
  it('assigns the case to the operator and unassigns it', async () => {
    const id = 'case-seed-00008';
    const page = await suite.open(`/alert?alertId=${id}`);
    await page.getByTestId('alert-workspace').waitFor();
    const status = (await caseAlert(id)).status;
    await page.getByText(`${status} · Unassigned`).waitFor();

    await page.getByRole('button', { name: 'Assign to me' }).click();
    await page.getByRole('button', { name: 'Unassign' }).waitFor();
    await page.getByText(`${status} · Local Operator`).waitFor();
    expect((await caseAlert(id)).assignee?.userId).toBe('user-local');
    expect(await kinds(id)).toContain('assigned');

    await page.getByRole('button', { name: 'Unassign' }).click();
    await page.getByRole('button', { name: 'Assign to me' }).waitFor();
    await page.getByText(`${status} · Unassigned`).waitFor();
    expect((await caseAlert(id)).assignee).toBeNull();
    expect(await kinds(id)).toContain('unassigned');
    // Both writes are in the case's history when it is read again.
    await page.reload();
    await page.getByRole('tab', { name: 'Activity' }).click();
    await page.getByText('assigned', { exact: true }).waitFor();
    await page.getByText('unassigned', { exact: true }).waitFor();
  });

  it('resolves the case with the note typed', async () => {
    const id = 'case-seed-00009';
    const page = await suite.open(`/alert?alertId=${id}`);
    await page.getByTestId('alert-workspace').waitFor();
    await page.getByRole('button', { name: 'Resolve', exact: true }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByRole('textbox', { name: 'Resolution note' }).fill('  Feed restarted by the vendor  ');
    await dialog.getByRole('button', { name: 'Resolve', exact: true }).click();

    await page.getByText('Resolved · Unassigned').waitFor();
    expect(await page.getByRole('dialog').count()).toBe(0);
    const held = await caseAlert(id);
    expect(held.status).toBe('Resolved');
    const resolved = (await activity(id)).find((entry) => entry.kind === 'resolved');
    expect(resolved?.metadata).toEqual({ resolutionCode: 'Other', note: 'Feed restarted by the vendor' });
    await page.getByRole('tab', { name: 'Activity' }).click();
    await page.getByText('resolutionCode: Other · note: Feed restarted by the vendor').waitFor();
  });

  it('silences the case for one hour with the reason typed', async () => {
    const id = 'case-seed-00010';
    const page = await suite.open(`/alert?alertId=${id}`);
    await page.getByTestId('alert-workspace').waitFor();
    await page.getByRole('button', { name: 'Silence', exact: true }).click();
    const dialog = page.getByRole('dialog');
    await dialog
      .getByRole('textbox', { name: /Silence this exact fingerprint on .* for one hour/ })
      .fill('Vendor maintenance window');
    const pressedAt = Date.now();
    await dialog.getByRole('button', { name: 'Silence for one hour' }).click();

    await page.getByRole('tab', { name: 'Activity' }).click();
    await page.getByText(/^reason: Vendor maintenance window · expiresAt: /).waitFor();
    const silenced = (await activity(id)).find((entry) => entry.kind === 'silenced');
    expect(silenced?.metadata?.reason).toBe('Vendor maintenance window');
    const until = Date.parse(String(silenced?.metadata?.expiresAt));
    // One hour from the press, give or take the time the write took.
    expect(until - pressedAt).toBeGreaterThan(3_600_000 - 60_000);
    expect(until - pressedAt).toBeLessThan(3_600_000 + 60_000);
    // Silencing is not resolving: the case keeps its status and its buttons.
    expect((await caseAlert(id)).status).not.toBe('Resolved');
    expect(await page.getByRole('button', { name: 'Silence', exact: true }).isEnabled()).toBe(true);
  });
});

describe('the alert queue peek', () => {
  it('acknowledges the focused case and only that one', async () => {
    const page = await suite.open('/alerts');
    await listed(page);
    const ids = await rows(page).evaluateAll((list) =>
      list.map((row) => row.getAttribute('data-cv-row-id')!),
    );
    const unacknowledged: string[] = [];
    for (const id of ids) if ((await caseAlert(id)).acknowledgedAt === null) unacknowledged.push(id);
    expect(unacknowledged.length).toBeGreaterThan(1);
    const [target, neighbour] = unacknowledged as [string, string];

    await page.locator(`[data-cv-row-id="${target}"]`).click();
    const peek = page.locator('[data-slot="inline-peek"]');
    await peek.waitFor();
    await peek.getByRole('button', { name: 'Acknowledge' }).click();
    await poll(async () => (await caseAlert(target)).acknowledgedAt).not.toBeNull();
    await poll(() => peek.getByRole('button', { name: 'Acknowledge' }).count()).toBe(0);
    expect(await peek.getByRole('alert').count()).toBe(0);
    expect(await kinds(target)).toContain('acknowledged');
    expect((await caseAlert(neighbour)).acknowledgedAt).toBeNull();
  });
});

describe('saved views on the alert queue', () => {
  interface StoredView {
    id: string;
    name: string;
    query: Record<string, unknown>;
  }
  const storedViews = async () =>
    (await suite.bridge.control('GET', '/api/norv/workspaces/local/alert-views')) as StoredView[];
  const viewPicker = (page: Page) => page.getByRole('combobox', { name: 'Saved view' });

  it('updates the chosen view with the filters on screen, then deletes it', async () => {
    const page = await suite.open('/alerts');
    const all = await listed(page);
    await page.getByRole('button', { name: 'Clinical advisory' }).click();
    await page.getByRole('button', { name: 'Save view' }).click();
    await page.getByRole('textbox', { name: 'View name' }).fill('Triage lane');
    await page.getByRole('button', { name: 'Save as new' }).click();
    await poll(() => viewPicker(page).textContent()).toBe('Triage lane');
    const [created] = await storedViews();
    expect(created?.name).toBe('Triage lane');
    const before = JSON.stringify(created?.query);
    await page.keyboard.press('Escape');

    // Switch the kind filter, then update the same view under a new name.
    await page.getByRole('button', { name: 'Clinical advisory' }).click();
    const answered = page.waitForResponse(
      (response) => response.url().includes('/alerts/workbench') && response.url().includes('=deviation'),
    );
    await page.getByRole('button', { name: 'Field drift' }).click();
    const drift = ((await (await answered).json()) as { data: { items: unknown[] } }).data.items.length;
    expect(drift).toBeGreaterThan(0);
    expect(drift).toBeLessThan(all);
    await poll(() => rows(page).count()).toBe(drift);
    await page.getByRole('button', { name: 'Save view' }).click();
    expect(await page.getByText('Captures Field drift alerts.').count()).toBe(1);
    await page.getByRole('textbox', { name: 'View name' }).fill('Drift lane');
    await page.getByRole('button', { name: 'Update', exact: true }).click();
    await poll(() => viewPicker(page).textContent()).toBe('Drift lane');
    const updated = await storedViews();
    expect(updated.map((view) => [view.id, view.name])).toEqual([[created!.id, 'Drift lane']]);
    expect(JSON.stringify(updated[0]!.query)).not.toBe(before);
    await page.keyboard.press('Escape');

    // The updated view brings back the drift filter, not the advisory one.
    await page.getByRole('button', { name: 'Reset view' }).click();
    await poll(() => rows(page).count()).toBe(all);
    await viewPicker(page).click();
    await page.getByRole('option', { name: 'No saved view' }).click();
    await viewPicker(page).click();
    await page.getByRole('option', { name: 'Drift lane' }).click();
    await poll(() => rows(page).count()).toBe(drift);
    expect(await page.getByRole('button', { name: 'Field drift' }).getAttribute('aria-pressed')).toBe('true');

    await page.getByRole('button', { name: 'Save view' }).click();
    await page.getByRole('button', { name: 'Delete', exact: true }).click();
    await poll(() => storedViews()).toEqual([]);
    await poll(() => viewPicker(page).textContent()).toBe('No saved view');
    expect(await page.getByRole('button', { name: 'Update', exact: true }).count()).toBe(0);
    await page.keyboard.press('Escape');
    await viewPicker(page).click();
    expect(await page.getByRole('option', { name: 'Drift lane' }).count()).toBe(0);
  });
});
