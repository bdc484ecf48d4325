import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import type { AssistantThread } from '../ai-threads';
import { CopilotPanel, type CopilotPanelProps } from './copilot-panel';
import { CopilotPlanPreview } from './copilot-plan-preview';
import { MODES, runEstimate } from './panel-model';

vi.setConfig({ testTimeout: 20_000 });

const XSS = '<img src=x onerror=alert(1)>';

function thread(messages: AssistantThread['messages'] = []): AssistantThread {
  return {
    id: 't-1',
    title: 'New thread',
    mode: 'ask',
    messages,
    createdAt: '2026-03-10T10:00:00Z',
    updatedAt: '2026-03-10T10:00:00Z',
    archived: false,
  };
}

function Harness({
  onSend,
  ...overrides
}: Partial<Omit<CopilotPanelProps, 'onSend'>> & { onSend?: (text: string) => void }) {
  const [draft, setDraft] = useState('');
  const props: CopilotPanelProps = {
    thread: thread(),
    threads: [thread()],
    streaming: false,
    stalled: false,
    options: MODES.map((mode) => ({ id: mode.id, label: mode.label, hint: mode.hint, available: true })),
    approval: { label: 'Read-only tools', managedByOrg: false },
    provider: {},
    degraded: false,
    settingsHref: '/settings?tab=ai',
    context: { pins: [] },
    isRunPending: false,
    draft,
    onDraftChange: setDraft,
    onSend: () => onSend?.(draft),
    onStop: vi.fn(),
    onSetMode: vi.fn(),
    onDismissRunNotice: vi.fn(),
    onRemovePin: vi.fn(),
    onNewThread: vi.fn(),
    onSwitchThread: vi.fn(),
    onArchive: vi.fn(),
    onUnarchive: vi.fn(),
    onClearCurrent: vi.fn(),
    onClose: vi.fn(),
    openCount: 1,
    ...overrides,
  };
  return <CopilotPanel {...props} />;
}

describe('the composer', () => {
  it('sends on Enter, breaks the line on Shift+Enter and never sends mid-composition', async () => {
    const user = userEvent.setup();
    const onSend = vi.fn();
    render(<Harness onSend={onSend} />);
    const field = screen.getByRole('textbox', { name: 'Message Brisa' });
    await waitFor(() => expect(field).toHaveFocus());
    await user.type(field, 'first{Shift>}{Enter}{/Shift}second');
    expect(field).toHaveValue('first\nsecond');
    fireEvent.keyDown(field, { key: 'Enter', isComposing: true, keyCode: 229 });
    expect(onSend).not.toHaveBeenCalled();
    await user.keyboard('{Enter}');
    expect(onSend).toHaveBeenCalledWith('first\nsecond');
  });
});

describe('a request or plan step longer than a body can carry', () => {
  const LONG = 'Cluster these alerts. '.repeat(500);

  it.each([
    {
      field: 'the request to Brisa',
      note: 'Requests to Brisa are limited to 10,000 characters. This one has 10,999',
      open: (sent: ReturnType<typeof vi.fn>) => {
        render(<Harness onSend={sent} />);
        const field = screen.getByRole('textbox', { name: 'Message Brisa' });
        fireEvent.change(field, { target: { value: LONG } });
        return field;
      },
      send: (field: HTMLElement) => {
        fireEvent.keyDown(field, { key: 'Enter' });
        fireEvent.click(screen.getByRole('button', { name: 'Send message' }));
      },
    },
    {
      field: 'a plan step',
      note: 'Plan steps are limited to 10,000 characters. This one has 10,999',
      open: (sent: ReturnType<typeof vi.fn>) => {
        render(
          <CopilotPlanPreview
            planning={false}
            planPreview=""
            steps={['one', LONG]}
            onStepsChange={vi.fn()}
            estimate={(count) => runEstimate(count, true, 'qwen3:4b')}
            toolsAllowed
            onRun={sent}
            onRunBackground={sent}
            onCancel={vi.fn()}
          />,
        );
        return screen.getByRole('textbox', { name: 'Plan step 2' });
      },
      send: () => {
        fireEvent.click(screen.getByRole('button', { name: 'Run plan' }));
        fireEvent.click(screen.getByRole('button', { name: 'Run in background' }));
      },
    },
  ])('keeps $field, says so at the field and sends nothing', ({ open, send, note }) => {
    const sent = vi.fn();
    const field = open(sent);
    send(field);
    expect(field).toHaveValue(LONG);
    expect(field).toHaveAttribute('aria-invalid', 'true');
    const noteId = field.getAttribute('aria-describedby')?.split(' ').at(-1) ?? '';
    expect(document.getElementById(noteId)?.textContent).toContain(note);
    expect(sent).not.toHaveBeenCalled();
  });
});

describe('messages', () => {
  it('shows answers, errors and tool summaries as text, never markup', () => {
    const messages: AssistantThread['messages'] = [
      { id: 'm-1', role: 'user', content: XSS, timestamp: '2026-03-10T10:00:00Z' },
      { id: 'm-2', role: 'assistant', content: XSS, timestamp: '2026-03-10T10:00:01Z', tokensUsed: 1 },
      { id: 'm-3', role: 'assistant', content: '', error: XSS, timestamp: '2026-03-10T10:00:02Z' },
      {
        id: 'm-4',
        role: 'assistant',
        content: '',
        timestamp: '2026-03-10T10:00:03Z',
        steps: [{ toolCalls: [{ tool: 'inspect', arguments: '{}', result: XSS }] }],
        runStatus: 'Success',
        approvedPlan: [XSS],
      },
    ];
    const { container } = render(<Harness thread={thread(messages)} />);
    expect(container.querySelector('img[src="x"]')).toBeNull();
    expect(screen.getAllByText(XSS).length).toBeGreaterThanOrEqual(3);
    expect(screen.getByText(`Error: ${XSS}`)).toBeInTheDocument();
    expect(screen.getByText('1 tokens')).toBeInTheDocument();
    expect(screen.getByText('Plan (1 step)')).toBeInTheDocument();
    expect(screen.getByText('Run complete')).toBeInTheDocument();
  });
});

describe('the posture picker', () => {
  it('opens on ArrowDown at the selected option, cycles with End and Home, and gives focus back on Escape', async () => {
    const user = userEvent.setup();
    render(<Harness />);
    const picker = screen.getByRole('button', { name: 'Brisa posture: Ask' });
    picker.focus();
    await user.keyboard('{ArrowDown}');
    expect(screen.getByRole('option', { name: /^Ask/ })).toHaveFocus();
    await user.keyboard('{End}');
    expect(screen.getByRole('option', { name: /^Run/ })).toHaveFocus();
    await user.keyboard('{ArrowDown}');
    expect(screen.getByRole('option', { name: /^Ask/ })).toHaveFocus();
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(picker).toHaveFocus();
  });
});

describe('the plan editor', () => {
  it('focuses the next step when one is removed, and offers the background only for long runs', async () => {
    const user = userEvent.setup();
    function Plan() {
      const [steps, setSteps] = useState(['one', 'two', 'three']);
      return (
        <CopilotPlanPreview
          planning={false}
          planPreview=""
          steps={steps}
          onStepsChange={setSteps}
          estimate={(count) => runEstimate(count, true, 'qwen3:4b')}
          toolsAllowed
          onRun={vi.fn()}
          onRunBackground={vi.fn()}
          onCancel={vi.fn()}
        />
      );
    }
    render(<Plan />);
    expect(screen.getByText('~2 min on-device')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Run in background' })).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Remove step 2' }));
    await waitFor(() => expect(screen.getByRole('textbox', { name: 'Plan step 2' })).toHaveFocus());
    expect(screen.getByRole('textbox', { name: 'Plan step 2' })).toHaveValue('three');
    await user.click(screen.getByRole('button', { name: 'Remove step 2' }));
    expect(screen.getByText('~45s on-device')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Run in background' })).toBeNull();
  });
});

describe('a reply in progress', () => {
  const STALLED = 'The reply has stalled: nothing has come from the Bridge for a while.';

  it.each([
    ['streaming', true, false, true, false],
    ['streaming and stalled', true, true, true, true],
    ['a stalled plan (its own Cancel stops it)', false, true, false, true],
    ['idle', false, false, false, false],
  ])('offers Stop and says it stalled as fits: %s', async (_name, streaming, stalled, hasStop, hasWord) => {
    const onStop = vi.fn();
    render(<Harness streaming={streaming} stalled={stalled} onStop={onStop} />);
    expect(screen.queryByText(STALLED) !== null).toBe(hasWord);
    const stop = screen.queryByRole('button', { name: 'Stop' });
    expect(stop !== null).toBe(hasStop);
    if (stop) {
      await userEvent.setup().click(stop);
      expect(onStop).toHaveBeenCalledTimes(1);
    }
  });
});
