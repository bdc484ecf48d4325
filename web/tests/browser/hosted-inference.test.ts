import { describe, expect, it } from 'vitest';
import { defineStandInSuite } from './support/standin-suite';

// The hosted-inference section of the settings' assistant tab against the stand-in
// Bridge's settings host: its state as the Bridge reports it, and saving its form.

const suite = defineStandInSuite(
  { NORV_STANDIN_ALERTS_PER_HOUR: '0', NORV_STANDIN_TICK_MS: '0' },
  { session: null },
);

/** The hosted-inference settings the Bridge holds now, by key. */
async function hostedSettings(): Promise<Record<string, unknown>> {
  const effective = (await suite.bridge.control('GET', '/api/ai/settings/effective')) as {
    settings: { key: string; value?: unknown }[];
  };
  return Object.fromEntries(
    effective.settings
      .filter((setting) => setting.key.startsWith('hostedInference.'))
      .map((setting) => [setting.key.slice('hostedInference.'.length), setting.value]),
  );
}

describe('hosted inference in the assistant settings', () => {
  it('shows the state the Bridge reports and saves an authorization to it', async () => {
    const page = await suite.open('/settings?tab=ai');
    const section = page.locator('#brisa-hosted');
    await section.getByText('Corvane-hosted inference').first().waitFor({ timeout: 20_000 });
    await section.getByText('development', { exact: true }).waitFor();
    await section.getByText('pending authorization', { exact: true }).waitFor();
    expect(await section.getByRole('status').first().textContent()).toBe(
      "Hosted inference waits for a workspace administrator's authorization.",
    );
    const form = page.getByRole('form', { name: 'Hosted inference settings' });
    expect(await form.getByLabel('Managed provider').inputValue()).toBe('corvane-hosted');
    expect(await form.getByLabel('Monthly Agentic allowance').inputValue()).toBe('300 credits');
    const model = form.getByLabel('Hosted model key');
    const scope = form.getByLabel('Opaque workspace scope');
    const save = form.getByRole('button', { name: 'Save hosted settings' });
    expect(await model.inputValue()).toBe('automatic');
    expect(await scope.inputValue()).toBe('');
    // Without a workspace scope there is nothing to save.
    expect(await save.isDisabled()).toBe(true);

    await model.fill('Night Model');
    await form.getByText(/^Use a lower-case letter or digit/).waitFor();
    await scope.fill('workspace:night-shift');
    expect(await save.isDisabled()).toBe(true);
    await model.fill('clinical-small:2');
    await form.getByRole('checkbox', { name: /I am a workspace administrator/ }).click();
    expect(await save.isEnabled()).toBe(true);
    await save.click();

    await form.getByRole('status').filter({ hasText: 'Hosted inference settings updated.' }).waitFor();
    expect(await hostedSettings()).toMatchObject({
      model: 'clinical-small:2',
      workspaceId: 'workspace:night-shift',
      workspaceAdminAuthorized: true,
      callReady: true,
    });
    // The section reads the Bridge again: the saved values stay in the form.
    await page.reload();
    await page.getByRole('form', { name: 'Hosted inference settings' }).waitFor({ timeout: 20_000 });
    await expect
      .poll(() =>
        page
          .getByRole('form', { name: 'Hosted inference settings' })
          .getByLabel('Opaque workspace scope')
          .inputValue(),
      )
      .toBe('workspace:night-shift');
    expect(
      await page
        .getByRole('form', { name: 'Hosted inference settings' })
        .getByRole('checkbox', { name: /I am a workspace administrator/ })
        .isChecked(),
    ).toBe(true);
  });
});
