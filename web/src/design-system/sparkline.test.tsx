import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { deltaTone, KpiStrip } from './kpi-strip';
import { PropertyGrid } from './property-grid';
import { Sparkline, sparklinePoints } from './sparkline';

describe('sparklinePoints', () => {
  it('scales into the band inset by the stroke and spreads points across the width', () => {
    expect(sparklinePoints([0, 5, 10], 80, 32, 1.5)).toEqual([
      { x: 0, y: 30.5 },
      { x: 40, y: 16 },
      { x: 80, y: 1.5 },
    ]);
  });

  it('draws identical values flat along the bottom of the band', () => {
    const points = sparklinePoints([4, 4, 4], 60, 24, 2);
    expect(points.map((p) => p.y)).toEqual([22, 22, 22]);
  });

  it('puts a single value at the left edge', () => {
    expect(sparklinePoints([7], 80, 32, 1.5)).toEqual([{ x: 0, y: 30.5 }]);
  });

  it('rounds coordinates to two decimals', () => {
    const [, second] = sparklinePoints([0, 1, 3, 2], 100, 30, 1);
    expect(second).toEqual({ x: 33.33, y: 19.67 });
  });
});

describe('Sparkline', () => {
  it('renders an empty box of the given size without data', () => {
    const { container } = render(<Sparkline data={[]} width={50} height={20} />);
    const box = container.firstElementChild as HTMLElement;
    expect(box.tagName).toBe('DIV');
    expect(box.style.width).toBe('50px');
    expect(screen.queryByRole('img')).toBeNull();
  });

  it('draws a labelled line with an end dot and area when asked', () => {
    const { container } = render(<Sparkline data={[1, 3, 2]} showEndDot area baseline />);
    expect(screen.getByRole('img', { name: 'trend sparkline' })).toBeInTheDocument();
    expect(container.querySelectorAll('path').length).toBe(2);
    expect(container.querySelector('circle')?.getAttribute('r')).toBe('2.1');
    expect(container.querySelector('linearGradient stop')?.getAttribute('stop-opacity')).toBe('0.22');
  });
});

describe('KpiStrip', () => {
  it.each([
    [{ direction: 'up', goodDirection: 'up' }, 'good'],
    [{ direction: 'up', goodDirection: 'down' }, 'bad'],
    [{ direction: 'flat', goodDirection: 'up' }, 'neutral'],
    [{ direction: 'down', goodDirection: 'none' }, 'neutral'],
  ] as const)('delta %o reads %s', (delta, expected) => {
    expect(deltaTone({ ...delta, value: '1' })).toBe(expected);
  });

  it('lays five tiles out in five columns only from the extra-large breakpoint', () => {
    const tiles = Array.from({ length: 5 }, (_, i) => ({ id: `t${i}`, label: `L${i}`, value: i }));
    const { container } = render(<KpiStrip tiles={tiles} />);
    const grid = container.firstElementChild as HTMLElement;
    expect(grid.className).toContain('xl:grid-cols-5');
    expect(grid.className).not.toMatch(/(^|\s)(lg:)?grid-cols-5/);
  });

  it('makes a clickable tile a button and hides the delta on accent tiles', () => {
    const tiles = [
      {
        id: 'a',
        label: 'Throughput',
        value: '12',
        tone: 'accent' as const,
        delta: { direction: 'up' as const, value: '3', goodDirection: 'up' as const },
      },
      {
        id: 'b',
        label: 'Errors',
        value: '4',
        onClick: () => {},
        delta: { direction: 'up' as const, value: '2', goodDirection: 'down' as const },
      },
    ];
    const { container } = render(<KpiStrip tiles={tiles} />);
    expect(screen.getByRole('button')).toHaveTextContent('Errors');
    const deltas = container.querySelectorAll('[data-slot="kpi-delta"]');
    expect(deltas).toHaveLength(1);
    expect(deltas[0]).toHaveTextContent('▲ 2');
    expect(deltas[0]?.className).toContain('text-status-error');
  });
});

describe('PropertyGrid', () => {
  it('shows "Not observed" for an empty text value', () => {
    render(
      <PropertyGrid
        items={[
          { label: 'Facility', value: '' },
          { label: 'Owner', value: 'Ana' },
        ]}
      />,
    );
    expect(screen.getByText('Not observed')).toBeInTheDocument();
    expect(screen.getByText('Ana')).toBeInTheDocument();
  });
});
