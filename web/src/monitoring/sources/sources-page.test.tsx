import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { kvStore } from '@/client-core';
import { ok, refused, stubBridge, type RouteTable } from '../fixtures/bridge-stub';
import { SourcesPage } from './sources-page';
import { configBody, formFromConfig, sourceRowIds } from './source-form';

// Typing and opening menus through Testing Library is slow on a busy machine.
vi.setConfig({ testTimeout: 20_000 });

const push = vi.fn();
vi.mock('next/navigation', () => ({ useRouter: () => ({ push }), usePathname: () => '/sources' }));

const SOURCES = [
  {
    name: 'adt-feed',
    sourceType: 'mllp',
    interfaceId: 'epic-adt',
    interfaceIdIsPrefix: false,
    isRunning: true,
    isHealthy: true,
    messagesReceived: 1200,
    errorCount: 3,
    consecutiveFailures: 0,
  },
  {
    name: 'fhir',
    sourceType: 'fhir',
    interfaceId: 'fhir-sync',
    interfaceIdIsPrefix: true,
    isRunning: true,
    isHealthy: null,
    messagesReceived: 10,
    errorCount: 0,
    consecutiveFailures: 0,
  },
  {
    sourceType: 'file_watcher',
    interfaceIdIsPrefix: false,
    isRunning: false,
    isHealthy: null,
    messagesReceived: 0,
    errorCount: 0,
    consecutiveFailures: 0,
  },
];
const CONFIGS = [
  {
    name: 'adt-feed',
    type: 'mllp',
    interfaceId: 'epic-adt',
    validationMode: 'strict',
    profile: 'epic',
    alertOnWarnings: true,
  },
  { name: 'lab-feed', type: 'file', validationMode: null },
];

function routes(overrides: RouteTable = {}): RouteTable {
  return {
    'GET /api/norv/sources': () => ok(SOURCES),
    'GET /api/norv/sources/config': () => ok(CONFIGS),
    'POST /api/norv/sources/reload': () => ok({ count: 2 }),
    ...overrides,
  };
}

beforeEach(() => {
  push.mockReset();
  kvStore.remove('norv:sources:density');
});

describe('the configuration body', () => {
  it.each([
    [
      'a toggle turned off is sent as null, never false',
      { alertOnWarnings: false },
      { alertOnWarnings: null },
    ],
    ['a toggle turned on is sent as true', { verifyIdentity: true }, { verifyIdentity: true }],
    ['a profile of blanks is sent as null', { profile: '   ' }, { profile: null }],
    ['texts are trimmed', { silenceThreshold: ' 15m ' }, { silenceThreshold: '15m' }],
    ['the unset mode is sent as null', { validationMode: '__unset__' }, { validationMode: null }],
  ])('%s', (_, change, expected) => {
    const body = configBody({ ...formFromConfig({ name: 'x', alertOnWarnings: true }), ...change });
    expect(body).toMatchObject(expected);
    expect(Object.keys(body)).toHaveLength(10);
    expect(Object.values(body)).not.toContain(false);
  });

  it('gives two unnamed sources of one type their own row ids', () => {
    const unnamed = {
      ...SOURCES[2]!,
      interfaceIdIsPrefix: false,
      isRunning: true,
      isHealthy: null,
      name: null,
      interfaceId: null,
      lastMessageAt: null,
    };
    expect(sourceRowIds([unnamed, unnamed])).toEqual(['file_watcher', 'file_watcher#2']);
  });
});

describe('the sources page', () => {
  it('shows each status rule and opens the queue scoped by id or prefix', async () => {
    stubBridge(routes());
    const user = userEvent.setup();
    render(<SourcesPage />);
    await screen.findByText('Healthy');
    const table = screen.getByText('Healthy').closest('table')!;
    expect(within(table).getByText('Stopped')).toBeInTheDocument();
    expect(within(table).getByText('Running')).toBeInTheDocument();
    expect(within(table).getByText('1,200')).toBeInTheDocument();

    await user.click(within(table).getByText('adt-feed'));
    expect(push).toHaveBeenLastCalledWith('/alerts?interfaceId=epic-adt');
    await user.click(within(table).getByText('fhir-sync'));
    expect(push).toHaveBeenLastCalledWith('/alerts?interfaceIdPrefix=fhir-sync');
    push.mockReset();
    await user.click(within(table).getByText('Not joined to an interface'));
    expect(push).not.toHaveBeenCalled();
    expect(screen.getByText(/“file_watcher” was registered without an interface id/)).toBeInTheDocument();
  });

  it.each([
    [
      'a source',
      'GET /api/norv/sources',
      [...SOURCES, { name: 'broken', sourceType: 7 }],
      '1 source could not be read and is left out.',
    ],
    [
      'a configuration',
      'GET /api/norv/sources/config',
      [...CONFIGS, { name: 'broken', type: 7 }],
      '1 source configuration could not be read and is left out.',
    ],
  ])('lists the good records and notes %s that could not be read', async (_name, route, answer, note) => {
    stubBridge(routes({ [route]: () => ok(answer) }));
    render(<SourcesPage />);
    expect(await screen.findByText(note)).toBeInTheDocument();
    expect(screen.getByText('Healthy')).toBeInTheDocument();
    expect(screen.getByText('lab-feed')).toBeInTheDocument();
    expect(screen.queryByText('broken')).toBeNull();
  });

  it('keeps the configuration section when the sources read fails', async () => {
    stubBridge(routes({ 'GET /api/norv/sources': () => refused('registry offline', 'UNAVAILABLE') }));
    render(<SourcesPage />);
    expect(await screen.findByText('Source registry unavailable')).toBeInTheDocument();
    expect(screen.getByText('registry offline')).toBeInTheDocument();
    expect(screen.getByRole('heading', { name: 'Monitoring configuration' })).toBeInTheDocument();
  });

  it.each([
    [{ count: 1 }, 'Reloaded 1 source from configuration.'],
    [{ count: 4 }, 'Reloaded 4 sources from configuration.'],
    [{}, 'The Bridge returned an unexpected response (payload does not match the expected shape)'],
  ])('reports a reload answering %j', async (answer, note) => {
    stubBridge(routes({ 'POST /api/norv/sources/reload': () => ok(answer) }));
    const user = userEvent.setup();
    render(<SourcesPage />);
    await screen.findByText('Healthy');
    await user.click(screen.getByRole('button', { name: 'Reload config' }));
    expect(await screen.findByText(note)).toBeInTheDocument();
    expect(screen.queryByText(/undefined/)).toBeNull();
  });

  it('follows the density chord while open', async () => {
    stubBridge(routes());
    render(<SourcesPage />);
    await screen.findByText('Healthy');
    const table = screen.getByText('Healthy').closest('table')!;
    const before = table.innerHTML;
    act(() => void kvStore.set('norv:sources:density', 'comfortable'));
    await waitFor(() => expect(table.innerHTML).not.toBe(before));
  });
});

describe('the configuration drawer', () => {
  async function openDrawer(table: RouteTable) {
    const stub = stubBridge(routes(table));
    const user = userEvent.setup();
    render(<SourcesPage />);
    const buttons = await screen.findAllByRole('button', { name: 'Configure' });
    await user.click(buttons[0]!);
    const dialog = await screen.findByRole('dialog');
    return { stub, user, dialog };
  }

  it('shows the ten fields in order, filled from the configuration', async () => {
    const { dialog } = await openDrawer({});
    expect(within(dialog).getByText('Monitoring — adt-feed')).toBeInTheDocument();
    expect(
      within(dialog).getByText(/mllp · epic-adt · saved to the source configuration/),
    ).toBeInTheDocument();
    const labels = [...dialog.querySelectorAll('label')].map((label) => label.textContent);
    expect(labels).toEqual([
      'Validation mode',
      'Vendor profile',
      'Silence threshold',
      'Expect first message within',
      'Quiet hours (UTC)',
      'Alert on warnings',
      'Track order → result linkage',
      'Verify identity against an MPI',
      'MPI endpoint',
      'MPI timeout',
    ]);
    expect(within(dialog).getByLabelText('Vendor profile')).toHaveValue('epic');
    expect(within(dialog).getByPlaceholderText('127.0.0.1:2100')).toBeInTheDocument();
  });

  it('shows a refused save and reloads nothing', async () => {
    const { stub, user, dialog } = await openDrawer({
      'PUT /api/norv/sources/adt-feed/config': () =>
        refused('give mpiEndpoint as host:port', 'INVALID_CONFIGURATION'),
    });
    await user.click(within(dialog).getByRole('button', { name: 'Save and apply' }));
    expect(await within(dialog).findByRole('alert')).toHaveTextContent('give mpiEndpoint as host:port');
    expect(stub.requests.filter((r) => r.url.endsWith('/sources/reload'))).toHaveLength(0);
    expect(screen.getByRole('dialog')).toBeInTheDocument();
  });

  it('saves, reloads and says so, keeping the drawer open', async () => {
    const { stub, user, dialog } = await openDrawer({
      'PUT /api/norv/sources/adt-feed/config': (request) => ok(JSON.parse(request.body ?? '{}')),
    });
    await user.click(within(dialog).getByRole('switch', { name: 'Alert on warnings' }));
    await user.click(within(dialog).getByRole('button', { name: 'Save and apply' }));
    expect(await within(dialog).findByText('Saved and applied.')).toBeInTheDocument();
    const put = stub.requests.find((r) => r.method === 'PUT')!;
    expect(JSON.parse(put.body!)).toMatchObject({
      alertOnWarnings: null,
      profile: 'epic',
      validationMode: 'strict',
    });
  });

  it('reports a save whose reload failed in one line', async () => {
    const { user, dialog } = await openDrawer({
      'PUT /api/norv/sources/adt-feed/config': () => ok({}),
      'POST /api/norv/sources/reload': () => refused('watcher busy'),
    });
    await user.click(within(dialog).getByRole('button', { name: 'Save and apply' }));
    expect(await within(dialog).findByRole('alert')).toHaveTextContent(
      'Saved to configuration, but the reload failed: watcher busy',
    );
  });

  it("never shows a save's outcome in another source's drawer", async () => {
    let release: () => void = () => undefined;
    const { user, dialog } = await openDrawer({
      'PUT /api/norv/sources/adt-feed/config': () =>
        new Promise((resolve) => {
          release = () => resolve(refused('late refusal'));
        }),
    });
    await user.click(within(dialog).getByRole('button', { name: 'Save and apply' }));
    await user.click(within(dialog).getByRole('button', { name: 'Cancel' }));
    await user.click(screen.getAllByRole('button', { name: 'Configure' })[1]!);
    const other = await screen.findByRole('dialog');
    expect(within(other).getByText('Monitoring — lab-feed')).toBeInTheDocument();
    await act(async () => release());
    expect(within(other).queryByText('late refusal')).toBeNull();
  });
});
