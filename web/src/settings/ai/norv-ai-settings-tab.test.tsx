import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type * as Assistant from '@/assistant';
import { useAiStore, type AISettingsClient } from '@/assistant';
import { BASE_SETTINGS, effective, fakeSettingsClient, setting } from '../fixtures/ai-settings';
import { NorvAiSettingsTab } from './norv-ai-settings-tab';
import { operationChoices, OPERATIONS } from './operations-model';

// These walk whole forms with real key presses; a busy machine must not fail them.
vi.setConfig({ testTimeout: 30_000 });

const holder = vi.hoisted(() => ({
  client: null as unknown as AISettingsClient,
  downloads: [] as unknown[][],
  outcome: null as unknown,
}));
vi.mock('@/assistant', async (importOriginal) => ({
  ...(await importOriginal<typeof Assistant>()),
  aiSettingsClient: new Proxy({}, { get: (_target, key) => holder.client[key as keyof AISettingsClient] }),
  downloadJsonArtifact: async (...args: unknown[]) => {
    holder.downloads.push(args);
    return (
      holder.outcome ?? { status: 'saved', fileName: args[0], path: `/home/u/Downloads/${String(args[0])}` }
    );
  },
}));

const SECRET = 'sk-live-0123456789abcdef';

function use(document = effective('rev-1', BASE_SETTINGS)) {
  const fake = fakeSettingsClient(document);
  holder.client = fake.client;
  return fake;
}

async function renderTab(returnTo: string | null = null) {
  const view = render(<NorvAiSettingsTab returnTo={returnTo} />);
  await screen.findByRole('heading', { name: /AI deployment/ });
  return view;
}

const form = (name: string) => screen.getByRole('form', { name: `${name} configuration` });

beforeEach(() => {
  holder.outcome = null;
  vi.stubGlobal(
    'ResizeObserver',
    class {
      observe() {}
      unobserve() {}
      disconnect() {}
    },
  );
  holder.downloads = [];
  useAiStore.getState().reset();
  window.localStorage.clear();
  window.sessionStorage.clear();
});

describe('the provider section', () => {
  const azureOnly = effective('rev-1', BASE_SETTINGS);
  const storedOpenAi = effective(
    'rev-1',
    [...BASE_SETTINGS, setting('provider.openai.credential', 'present')],
    {
      providers: [
        { id: 'local', active: true, isLocal: true, configured: true },
        { id: 'openai', active: false, locus: 'cloud', configured: true, model: 'gpt-4.1-mini' },
      ],
    },
  );

  it.each([
    {
      name: 'Azure OpenAI needs an endpoint, a deployment and a key',
      document: azureOnly,
      lane: 'Cloud',
      provider: 'Azure OpenAI',
      label: 'Configure & use',
      fields: [
        ['Endpoint', 'https://clinic.openai.azure.com'],
        ['Deployment', 'gpt-4o-clinic'],
        ['Credential', SECRET],
      ],
      body: {
        provider: 'azure',
        apiKey: SECRET,
        endpoint: 'https://clinic.openai.azure.com',
        locus: 'cloud',
        deployment: 'gpt-4o-clinic',
        expectedRevision: 'rev-1',
      },
    },
    {
      name: 'your infrastructure needs an endpoint and a model, no key',
      document: azureOnly,
      lane: 'Network',
      provider: 'Your infrastructure',
      label: 'Configure & use',
      fields: [
        ['Endpoint', 'https://llm.clinic.internal:8443/v1'],
        ['Model', 'llama-3.1-70b'],
      ],
      body: {
        provider: 'openai-compatible',
        model: 'llama-3.1-70b',
        endpoint: 'https://llm.clinic.internal:8443/v1',
        locus: 'in-network',
        expectedRevision: 'rev-1',
      },
    },
    {
      name: 'a stored key is not sent again',
      document: storedOpenAi,
      lane: 'API',
      provider: 'OpenAI',
      label: 'Save & use',
      fields: [],
      body: { provider: 'openai', expectedRevision: 'rev-1' },
    },
  ])('$name', async ({ document, lane, provider, label, fields, body }) => {
    const user = userEvent.setup();
    const fake = use(document);
    await renderTab();
    await user.click(screen.getByRole('button', { name: new RegExp(`^${lane}`) }));
    const section = form(provider);
    const save = within(section).getByRole('button', { name: label });
    for (const [field, value] of fields) {
      expect(save).toBeDisabled();
      await user.click(within(section).getByLabelText(field!));
      await user.paste(value!);
    }
    expect(save).toBeEnabled();
    await user.click(save);
    expect(fake.client.configureProvider).toHaveBeenCalledWith(body);
  });

  it('keeps a typed key only in the form, and clears it once saved', async () => {
    const user = userEvent.setup();
    use(effective('rev-1', [...BASE_SETTINGS, setting('provider.openai.credential', 'present')]));
    await renderTab();
    await user.click(screen.getByRole('button', { name: /^API/ }));
    const key = within(form('OpenAI')).getByLabelText('Replace credential');
    expect(key).toHaveAttribute('type', 'password');
    expect(key).toHaveAttribute('autocomplete', 'off');
    expect(key).not.toHaveAttribute('name');
    await user.type(key, SECRET);
    expect(key).toHaveValue(SECRET);
    // While typed, the key is in the field's live value only, never in its attributes.
    expect(key.getAttribute('value') ?? '').not.toContain(SECRET);
    expect(document.body.innerHTML).not.toContain(SECRET);
    await user.type(key, '{Enter}');
    await waitFor(() => expect(key).toHaveValue(''));
    const everywhere = [
      JSON.stringify({ ...window.localStorage }),
      JSON.stringify({ ...window.sessionStorage }),
      window.location.href,
      JSON.stringify(window.history.state),
      document.body.innerHTML,
    ].join('\n');
    expect(everywhere).not.toContain(SECRET);
  });

  it('confirms before removing a key, and Escape closes the confirmation without leaving', async () => {
    const user = userEvent.setup();
    const back = vi.spyOn(window.history, 'back').mockImplementation(() => undefined);
    const fake = use(
      effective('rev-1', [...BASE_SETTINGS, setting('provider.openai.credential', 'present')], {
        providers: [{ id: 'openai', active: false, configured: true }],
      }),
    );
    await renderTab();
    await user.click(screen.getByRole('button', { name: /^API/ }));
    await user.click(screen.getByRole('button', { name: 'Remove credential' }));
    expect(screen.getByText(/Remove the key from this device\?/)).toBeInTheDocument();
    await user.keyboard('{Escape}');
    expect(screen.queryByText(/Remove the key from this device\?/)).toBeNull();
    expect(back).not.toHaveBeenCalled();
    await user.click(screen.getByRole('button', { name: 'Remove credential' }));
    await user.click(screen.getByRole('button', { name: 'Remove key' }));
    expect(fake.client.removeCredential).toHaveBeenCalledWith('openai', 'rev-1');
  });
});

describe('leaving the tab', () => {
  it.each([
    ['/alerts?view=open#top', '/alerts?view=open#top'],
    ['//evil.example', null],
    ['/settings/x', null],
    ['https://evil.example/', null],
  ])('returnTo %s gives the back link %s', async (returnTo, href) => {
    use();
    await renderTab(returnTo);
    const back = screen.getByRole(href ? 'link' : 'button', { name: 'Return to Brisa' });
    if (href) expect(back).toHaveAttribute('href', href);
  });

  it('goes back on Escape, except from a field, a radio group or a checkbox', async () => {
    const user = userEvent.setup();
    const back = vi.spyOn(window.history, 'back').mockImplementation(() => undefined);
    use();
    await renderTab();
    await user.click(screen.getByRole('button', { name: /^Network/ }));
    within(form('Your infrastructure')).getByLabelText('Endpoint').focus();
    await user.keyboard('{Escape}');
    screen.getByRole('radio', { name: 'Read-only tools' }).focus();
    await user.keyboard('{Escape}');
    screen.getByRole('switch', { name: 'Allow override' }).focus();
    await user.keyboard('{Escape}');
    expect(back).not.toHaveBeenCalled();
    screen.getByRole('button', { name: 'Refresh' }).focus();
    await user.keyboard('{Escape}');
    expect(back).toHaveBeenCalledTimes(1);
  });
});

describe('the other sections', () => {
  it('offers a stored wall-clock limit of 900 as "15 min", unless the allowed values leave it out', () => {
    const spec = OPERATIONS.find((operation) => operation.key === 'agent.run.maxWallClockSeconds')!;
    const stored = setting(spec.key, 900);
    expect(operationChoices(spec, stored).map(spec.format)).toEqual([
      '30 sec',
      '2 min',
      '5 min',
      '10 min',
      '15 min',
      '30 min',
    ]);
    const narrowed = setting(spec.key, 900, { authority: { allowedValues: [30, 600] } });
    expect(operationChoices(spec, narrowed)).toEqual([30, 600]);
    const ranged = setting(spec.key, 900, { authority: { allowedRange: { minimum: 100, maximum: 700 } } });
    expect(operationChoices(spec, ranged)).toEqual([120, 300, 600]);
  });

  it('disables every ceiling when the setting lists no allowed values, and shows the organisation', async () => {
    const managed = setting('agent.maxAutonomy', 'advisory', {
      effectiveScope: 'organization',
      authority: { writable: false, lockReason: 'Set by Riverside IT' },
    });
    use(
      effective('rev-1', [managed, ...BASE_SETTINGS.slice(2)], {
        policy: {
          present: true,
          invalid: true,
          managementMode: 'managed',
          issuer: 'customer-control-plane',
          error: 'Signature does not match',
        },
      }),
    );
    await renderTab();
    for (const name of ['Advisory', 'Read-only tools', 'Approved changes']) {
      expect(screen.getByRole('radio', { name })).toBeDisabled();
    }
    expect(screen.getAllByText('Managed by your organization').length).toBeGreaterThan(0);
    expect(screen.getByText('Customer control plane')).toBeInTheDocument();
    expect(screen.getByText('1 organization control')).toBeInTheDocument();
    expect(screen.getByRole('alert')).toHaveTextContent(
      'Organization policy is invalid and Brisa has failed closed. Signature does not match',
    );
  });

  it('says when the settings cannot be read, and reads again on request', async () => {
    const user = userEvent.setup();
    const fake = use();
    fake.client.getEffective.mockResolvedValueOnce({
      success: false,
      error: { code: 'NETWORK_ERROR', message: "Can't reach the Bridge" },
    } as never);
    render(<NorvAiSettingsTab returnTo={null} />);
    expect(await screen.findByText('Brisa settings are unavailable')).toBeInTheDocument();
    expect(screen.getByText("Can't reach the Bridge")).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Try again' }));
    expect(await screen.findByRole('heading', { name: /AI deployment/ })).toBeInTheDocument();
  });
});

describe('runs and history', () => {
  it('refuses to clear while a background run is stored, then clears once all runs are stopped', async () => {
    const user = userEvent.setup();
    use();
    const resume = vi.spyOn(useAiStore.getState(), 'resumeBackgroundRun').mockImplementation(async () => {
      window.localStorage.removeItem('corvane-norv-ai-background-run');
    });
    window.localStorage.setItem(
      'corvane-norv-ai-background-run',
      JSON.stringify({ runId: 'run-1', threadId: useAiStore.getState().activeThreadId, messageId: 'm-1' }),
    );
    await renderTab();
    await user.click(screen.getByRole('button', { name: 'Clear Norv history' }));
    expect(screen.getByText('Clear 1 Norv conversation?')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Clear local history' }));
    expect(
      await screen.findByText(
        'Wait for the background run to finish, or stop all runs, before clearing history.',
      ),
    ).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Stop all runs' }));
    expect(await screen.findByText('1 background run stopped.')).toBeInTheDocument();
    expect(resume).toHaveBeenCalled();
    await user.click(screen.getByRole('button', { name: 'Clear Norv history' }));
    await user.click(screen.getByRole('button', { name: 'Clear local history' }));
    expect(await screen.findByText('Norv conversation history cleared on this device.')).toBeInTheDocument();
  });

  it('saves the support bundle as the Bridge sent it, and nothing when it fails', async () => {
    const user = userEvent.setup();
    const fake = use();
    await renderTab();
    await user.click(screen.getByRole('button', { name: 'Export redacted support bundle' }));
    expect(
      await screen.findByText(
        'Redacted support bundle saved to /home/u/Downloads/corvane-brisa-support.json.',
      ),
    ).toBeInTheDocument();
    expect(holder.downloads).toEqual([
      ['corvane-brisa-support.json', { bundleFormat: 'corvane-brisa-support/1', settings: [] }],
    ]);
    fake.client.exportSupportBundle.mockResolvedValueOnce({
      success: false,
      error: { code: 'HTTP_ERROR', message: 'Bundle refused' },
    } as never);
    await user.click(screen.getByRole('button', { name: 'Export redacted support bundle' }));
    expect(await screen.findByText('Bundle refused')).toBeInTheDocument();
    expect(holder.downloads).toHaveLength(1);
  });

  it('exports the history only after the PHI confirmation', async () => {
    const user = userEvent.setup();
    use();
    await renderTab();
    await user.click(screen.getByRole('button', { name: 'Export Norv history' }));
    expect(holder.downloads).toHaveLength(0);
    await user.click(screen.getByRole('button', { name: 'Export with PHI' }));
    expect(holder.downloads[0]?.[0]).toBe('corvane-norv-brisa-history.json');
    expect(
      await screen.findByText(
        'Norv conversation history exported to /home/u/Downloads/corvane-norv-brisa-history.json.',
      ),
    ).toBeInTheDocument();
  });

  it.each([
    ['Export Norv history', 'Export with PHI', 'Norv conversation history could not be saved: Disk full'],
    ['Export redacted support bundle', null, 'The redacted support bundle could not be saved: Disk full'],
  ])('says when the shell could not save what %s produced', async (button, confirm, message) => {
    const user = userEvent.setup();
    use();
    holder.outcome = { status: 'failed', message: 'Disk full' };
    await renderTab();
    await user.click(screen.getByRole('button', { name: button }));
    if (confirm) await user.click(screen.getByRole('button', { name: confirm }));
    expect(await screen.findByText(message)).toBeInTheDocument();
    expect(screen.queryByText(/exported|saved to/)).toBeNull();
  });

  it('applies the history policy of the effective settings', async () => {
    use(
      effective('rev-1', [
        ...BASE_SETTINGS.slice(0, 6),
        setting('history.retentionDays', 0),
        setting('history.maxThreads', 50),
      ]),
    );
    await renderTab();
    await act(async () => undefined);
    expect(useAiStore.getState().historyPolicy).toEqual({ retentionDays: 0, maxThreads: 50 });
  });
});
