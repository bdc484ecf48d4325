import { act, fireEvent, render, renderHook, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { kvStore } from '@/client-core';
import { Button } from './button';
import { Checkbox } from './checkbox';
import { DensityMenu } from './density-menu';
import { ErrorBoundary } from './error-boundary';
import { ExportButton } from './export-button';
import { GlowAnimationWrapper } from './glow-animation-wrapper';
import { Input } from './input';
import { Radio, RadioGroup } from './radio-group';
import { ExternalOpenerProvider, type ExternalOpener } from './external-link';
import { SUPPORT_ADDRESS, SupportLink } from './support-link';
import { Textarea } from './textarea';
import { Toggle } from './toggle';
import { useDensity, type DensityStorage } from './use-density';

describe('Button', () => {
  it('ignores clicks and drops the left icon while loading', async () => {
    const onClick = vi.fn();
    render(
      <Button loading leftIcon={<svg data-testid="left" />} onClick={onClick}>
        Save
      </Button>,
    );
    const button = screen.getByRole('button', { name: 'Save' });
    await userEvent.click(button);
    expect(onClick).not.toHaveBeenCalled();
    expect(button).toBeDisabled();
    expect(screen.queryByTestId('left')).toBeNull();
    expect(button).toHaveAttribute('title', 'Save');
  });
});

describe('Input', () => {
  it('shows only the error when error and warning are both given, linked to the field', () => {
    render(<Input aria-label="Host" error="Required" warning="Looks odd" success="Fine" />);
    const field = screen.getByRole('textbox', { name: 'Host' });
    expect(screen.getByText('Required')).toBeInTheDocument();
    expect(screen.queryByText('Looks odd')).toBeNull();
    expect(field).toHaveAttribute('aria-invalid', 'true');
    expect(field).toHaveAccessibleDescription('Required');
  });

  it('shows a warning without marking the field invalid', () => {
    render(<Input aria-label="Host" warning="Looks odd" />);
    expect(screen.getByRole('textbox')).not.toHaveAttribute('aria-invalid');
    expect(screen.getByRole('textbox')).toHaveAccessibleDescription('Looks odd');
  });
});

describe('Textarea', () => {
  it('counts characters against the maximum', async () => {
    render(<Textarea aria-label="Note" showCharCount maxLength={20} />);
    await userEvent.type(screen.getByRole('textbox'), 'hello');
    expect(screen.getByText('5/20')).toBeInTheDocument();
  });
});

describe('control ids', () => {
  it('stay unique when labels and values repeat, and each label still toggles its own control', async () => {
    render(
      <>
        <Checkbox label="Enabled" />
        <Checkbox label="Enabled" />
        <Toggle label="Enabled" />
        <Toggle label="Enabled" />
        <RadioGroup aria-label="first">
          <Radio value="a" label="A" />
        </RadioGroup>
        <RadioGroup aria-label="second">
          <Radio value="a" label="A" />
        </RadioGroup>
      </>,
    );
    const ids = [
      ...screen.getAllByRole('checkbox'),
      ...screen.getAllByRole('switch'),
      ...screen.getAllByRole('radio'),
    ].map((element) => element.id);
    expect(new Set(ids).size).toBe(6);
    expect(ids.slice(0, 2).every((id) => id.startsWith('cb-'))).toBe(true);
    expect(ids.slice(2, 4).every((id) => id.startsWith('toggle-'))).toBe(true);

    const [, secondLabel] = screen.getAllByText('Enabled');
    await userEvent.click(secondLabel!);
    const [first, second] = screen.getAllByRole('checkbox');
    expect(first).toHaveAttribute('aria-checked', 'false');
    expect(second).toHaveAttribute('aria-checked', 'true');
  });
});

describe('small controls', () => {
  it('ExportButton renders nothing without a handler', () => {
    const { container } = render(<ExportButton />);
    expect(container).toBeEmptyDOMElement();
    render(<ExportButton onExportCsv={() => {}} />);
    expect(screen.getByRole('button', { name: 'CSV' })).toHaveAttribute('title', 'Export CSV');
  });

  it.each([
    [false, false, 'idle'],
    [true, false, 'active'],
    [true, true, 'complete'],
    [false, true, 'complete'],
  ])('GlowAnimationWrapper active=%s complete=%s is %s', (active, complete, state) => {
    const { container } = render(
      <GlowAnimationWrapper active={active} complete={complete}>
        x
      </GlowAnimationWrapper>,
    );
    expect(container.firstElementChild).toHaveAttribute('data-glow-state', state);
  });

  it('SupportLink encodes the subject', () => {
    render(<SupportLink subject="Queue & stuff" />);
    expect(screen.getByRole('link', { name: 'Report a problem' }).getAttribute('href')).toMatch(
      /^mailto:[^?]+\?subject=Queue%20%26%20stuff$/,
    );
  });

  it.each([
    ['opens the mail client and shows nothing more', { ok: true } as const, false],
    ['shows the address to copy when no mail client opens', { ok: false, isRefused: false } as const, true],
    ['shows the address to copy when the shell refuses', { ok: false, isRefused: true } as const, true],
  ])('SupportLink inside the shell %s', async (_what, outcome, showsAddress) => {
    const opener = vi.fn<ExternalOpener>().mockResolvedValue(outcome);
    const writeText = vi.fn().mockResolvedValue(undefined);
    vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText } });
    render(
      <ExternalOpenerProvider opener={opener}>
        <SupportLink subject="Norv: can't reach the Bridge" />
      </ExternalOpenerProvider>,
    );
    const link = screen.getByRole('link', { name: 'Report a problem' });
    // The press is the opener's: the page itself goes nowhere.
    expect(fireEvent.click(link)).toBe(false);
    expect(opener).toHaveBeenCalledWith(link.getAttribute('href'));
    await act(async () => undefined);
    expect(screen.queryByText(SUPPORT_ADDRESS) !== null).toBe(showsAddress);
    if (showsAddress) {
      await userEvent.click(screen.getByRole('button', { name: 'Copy address' }));
      expect(writeText).toHaveBeenCalledWith(SUPPORT_ADDRESS);
      expect(screen.getByRole('button', { name: 'Copied' })).toBeInTheDocument();
    }
    vi.unstubAllGlobals();
  });
});

describe('DensityMenu', () => {
  it('shows the chord that cycles density and reports the chosen value', async () => {
    const onValueChange = vi.fn();
    render(<DensityMenu value="default" onValueChange={onValueChange} />);
    await userEvent.click(screen.getByRole('button', { name: 'Row density' }));
    expect(screen.getByRole('heading', { name: 'Row density' })).toBeInTheDocument();
    expect(screen.getByText('Ctrl Shift D')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('radio', { name: 'Comfortable' }));
    expect(onValueChange).toHaveBeenCalledWith('comfortable');
  });
});

function memoryStorage(
  initial: Record<string, string> = {},
): DensityStorage & { values: Record<string, string> } {
  const values = { ...initial };
  return { values, getString: (key) => values[key] ?? null, set: (key, value) => void (values[key] = value) };
}

describe('useDensity', () => {
  it('yields the fallback with nothing stored and stores only when set', () => {
    const storage = memoryStorage();
    const { result } = renderHook(() => useDensity('norv', 'fleet', 'dense', storage));
    expect(result.current.density).toBe('dense');
    expect(storage.values).toEqual({});
    act(() => result.current.setDensity('comfortable'));
    expect(result.current.density).toBe('comfortable');
    expect(storage.values).toEqual({ 'norv:fleet:density': 'comfortable' });
  });

  it('keeps the density in the key-value store unless given another storage', () => {
    kvStore.remove('norv:fleet:density');
    const { result } = renderHook(() => useDensity('norv', 'fleet', 'dense'));
    act(() => result.current.setDensity('comfortable'));
    expect(kvStore.getString('norv:fleet:density')).toBe('comfortable');
    kvStore.set('norv:fleet:density', 'default');
    const { result: later } = renderHook(() => useDensity('norv', 'fleet', 'dense'));
    expect(later.current.density).toBe('default');
    kvStore.remove('norv:fleet:density');
  });

  it('ignores an unknown stored value and re-reads when the key changes', () => {
    const storage = memoryStorage({ 'norv:a:density': 'huge', 'norv:b:density': 'comfortable' });
    const { result, rerender } = renderHook(({ key }) => useDensity('norv', key, 'default', storage), {
      initialProps: { key: 'a' },
    });
    expect(result.current.density).toBe('default');
    rerender({ key: 'b' });
    expect(result.current.density).toBe('comfortable');
  });
});

function Thrower({ route }: { route: string }) {
  if (route === 'bad') throw new Error('boom');
  return <p>content for {route}</p>;
}

describe('ErrorBoundary', () => {
  it('reports the error, shows the error state, and recovers when the reset keys change', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const onError = vi.fn();
    const { rerender } = render(
      <ErrorBoundary onError={onError} resetKeys={['bad']}>
        <Thrower route="bad" />
      </ErrorBoundary>,
    );
    expect(onError).toHaveBeenCalledWith(expect.objectContaining({ message: 'boom' }), expect.any(String));
    expect(screen.getByRole('alert')).toHaveTextContent('Something went wrong');
    expect(screen.getByRole('link', { name: 'Report a problem' }).getAttribute('href')).toContain(
      'subject=Something%20went%20wrong',
    );
    rerender(
      <ErrorBoundary onError={onError} resetKeys={['/alerts']}>
        <Thrower route="/alerts" />
      </ErrorBoundary>,
    );
    expect(screen.getByText('content for /alerts')).toBeInTheDocument();
  });

  it('passes the error and a reset to a fallback function', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    function Harness() {
      const [route, setRoute] = useState('bad');
      return (
        <ErrorBoundary
          fallback={(error, reset) => (
            <button
              onClick={() => {
                setRoute('ok');
                reset();
              }}
            >
              {error.message}
            </button>
          )}
        >
          <Thrower route={route} />
        </ErrorBoundary>
      );
    }
    render(<Harness />);
    fireEvent.click(screen.getByRole('button', { name: 'boom' }));
    expect(screen.getByText('content for ok')).toBeInTheDocument();
  });
});
