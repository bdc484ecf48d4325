import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { DataTable } from './data-table';
import { TABLE_ROW_ID_KEPT, tableRowId, type DataTableColumn } from './data-table-model';

interface Feed {
  id: string;
  name: string;
  facility: string | null;
  errors: number;
}

const COLUMNS: DataTableColumn<Feed>[] = [
  { key: 'name', header: 'Name', sortable: true },
  { key: 'facility', header: 'Facility' },
  { key: 'errors', header: 'Errors', sortable: true, numeric: true },
];

// A column of text that may be empty or absent, for the sorting order.
interface Named {
  id: string;
  name?: string | null;
}

const NAME_COLUMN: DataTableColumn<Named>[] = [{ key: 'name', header: 'Name', sortable: true }];

function feeds(count: number): Feed[] {
  return Array.from({ length: count }, (_, i) => ({
    id: `f${i + 1}`,
    name: `Feed ${String(i + 1).padStart(3, '0')}`,
    facility: i % 2 ? 'North' : 'South',
    errors: (i * 7) % 10,
  }));
}

// jsdom does not lay out, so it has no scrolling.
beforeAll(() => {
  Element.prototype.scrollIntoView = () => {};
});

const bodyRows = () => screen.getAllByRole('row').slice(1);
const firstCells = () => bodyRows().map((row) => within(row).getAllByRole('cell')[0]?.textContent);

describe('DataTable paging', () => {
  it.each([
    [25, false],
    [26, true],
  ])('with %i rows shows the footer: %s', async (count, hasFooter) => {
    render(<DataTable data={feeds(count)} columns={COLUMNS} />);
    expect(bodyRows()).toHaveLength(25);
    if (!hasFooter) {
      expect(screen.queryByText(/^Page /)).toBeNull();
      return;
    }
    expect(screen.getByText('Page 1 of 2')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Previous page' })).toBeDisabled();
    await userEvent.click(screen.getByRole('button', { name: 'Next page' }));
    expect(screen.getByText('Page 2 of 2')).toBeInTheDocument();
    expect(bodyRows()).toHaveLength(1);
    expect(screen.getByRole('button', { name: 'Next page' })).toBeDisabled();
  });

  it('follows a change of page size', () => {
    const { rerender } = render(<DataTable data={feeds(30)} columns={COLUMNS} pageSize={10} />);
    expect(screen.getByText('Page 1 of 3')).toBeInTheDocument();
    rerender(<DataTable data={feeds(30)} columns={COLUMNS} pageSize={15} />);
    expect(screen.getByText('Page 1 of 2')).toBeInTheDocument();
    expect(bodyRows()).toHaveLength(15);
  });

  it('numbers rows from 1 on each page', async () => {
    render(<DataTable data={feeds(12)} columns={COLUMNS} pageSize={10} rowNumbers />);
    expect(screen.getByRole('columnheader', { name: '#' })).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Next page' }));
    expect(firstCells()).toEqual(['1', '2']);
  });
});

describe('DataTable sorting and filtering', () => {
  it('cycles a sortable column through ascending, descending and none, reporting it', async () => {
    const data = [
      { id: 'a', name: 'Beta', facility: null, errors: 3 },
      { id: 'b', name: 'Alpha', facility: null, errors: 9 },
      { id: 'c', name: 'Gamma', facility: null, errors: 1 },
    ];
    render(<DataTable data={data} columns={COLUMNS} />);
    const header = screen.getByRole('columnheader', { name: /Name/ });
    expect(header).toHaveAttribute('aria-sort', 'none');
    expect(screen.getByRole('columnheader', { name: 'Facility' })).not.toHaveAttribute('aria-sort');
    const toggle = within(header).getByRole('button');
    await userEvent.click(toggle);
    expect(header).toHaveAttribute('aria-sort', 'ascending');
    expect(firstCells()).toEqual(['Alpha', 'Beta', 'Gamma']);
    await userEvent.click(toggle);
    expect(header).toHaveAttribute('aria-sort', 'descending');
    expect(firstCells()).toEqual(['Gamma', 'Beta', 'Alpha']);
    await userEvent.click(toggle);
    expect(header).toHaveAttribute('aria-sort', 'none');
    expect(firstCells()).toEqual(['Beta', 'Alpha', 'Gamma']);
  });

  const FEEDS = [
    'Feed 10',
    'Feed 9',
    'Feed 1',
    'Feed 100',
    'Feed 2',
    'Feed 010',
    'Feed 20',
    'feed 3',
    'Feed 3a',
    'Feed 3',
    'Feed 12',
  ];

  // TanStack picks the comparator from the values after the tenth row: natural order when
  // one of them has digits, else lower-cased text; with ten rows or fewer, text as it stands.
  it.each([
    [
      'numbers inside text, ascending',
      FEEDS,
      1,
      [
        'Feed 1',
        'Feed 2',
        'feed 3',
        'Feed 3',
        'Feed 3a',
        'Feed 9',
        'Feed 10',
        'Feed 010',
        'Feed 12',
        'Feed 20',
        'Feed 100',
      ],
    ],
    [
      'numbers inside text, descending',
      FEEDS,
      2,
      [
        'Feed 100',
        'Feed 20',
        'Feed 12',
        'Feed 10',
        'Feed 010',
        'Feed 9',
        'Feed 3a',
        'feed 3',
        'Feed 3',
        'Feed 2',
        'Feed 1',
      ],
    ],
    [
      'case and accents with numbers',
      [
        'école 1',
        'Ecole 2',
        'zebra 1',
        'Zebra 2',
        'ecole 1',
        'Émile 1',
        'emile 2',
        'Apple 10',
        'apple 9',
        'ÉCOLE 1',
        'eclair 1',
      ],
      1,
      [
        'apple 9',
        'Apple 10',
        'eclair 1',
        'ecole 1',
        'Ecole 2',
        'emile 2',
        'zebra 1',
        'Zebra 2',
        'école 1',
        'ÉCOLE 1',
        'Émile 1',
      ],
    ],
    [
      'null and empty text first, absent values last, text runs before digit runs',
      ['b 2', null, '', 'a 1', undefined, 'B 1', null, '10', '9', 'x', 'a 1'],
      1,
      ['—', '', '—', 'a 1', 'a 1', 'B 1', 'b 2', 'x', '9', '10', '—'],
    ],
    [
      'case and accents without numbers',
      ['beta', 'Alpha', 'alpha', 'Beta', 'gamma', 'ALPHA', 'delta', 'Écho', 'echo', 'zulu', 'Delta'],
      1,
      ['Alpha', 'alpha', 'ALPHA', 'beta', 'Beta', 'delta', 'Delta', 'echo', 'gamma', 'zulu', 'Écho'],
    ],
    ['ten rows or fewer', ['b', 'B', 'a 2', 'A', 'a 10'], 1, ['A', 'B', 'a 10', 'a 2', 'b']],
  ])('keeps its text order: %s', async (_case, names, clicks, expected) => {
    const data: Named[] = names.map((name, i) => ({ id: `r${i}`, name }));
    render(<DataTable data={data} columns={NAME_COLUMN} />);
    const toggle = within(screen.getByRole('columnheader', { name: /Name/ })).getByRole('button');
    for (let i = 0; i < clicks; i++) await userEvent.click(toggle);
    expect(firstCells()).toEqual(expected);
  });

  it('filters case-insensitively across columns and returns to the first page', async () => {
    render(<DataTable data={feeds(60)} columns={COLUMNS} filterable pageSize={10} />);
    await userEvent.click(screen.getByRole('button', { name: 'Next page' }));
    await userEvent.type(screen.getByPlaceholderText('Search...'), 'feed 05');
    expect(firstCells()).toEqual([
      'Feed 050',
      'Feed 051',
      'Feed 052',
      'Feed 053',
      'Feed 054',
      'Feed 055',
      'Feed 056',
      'Feed 057',
      'Feed 058',
      'Feed 059',
    ]);
    expect(screen.queryByText(/^Page /)).toBeNull();
    await userEvent.clear(screen.getByPlaceholderText('Search...'));
    await userEvent.type(screen.getByPlaceholderText('Search...'), 'NORTH');
    expect(screen.getByText('Page 1 of 3')).toBeInTheDocument();
  });

  it('leaves rows as given in manual data mode', () => {
    render(<DataTable data={feeds(40)} columns={COLUMNS} manualDataMode filterable />);
    expect(bodyRows()).toHaveLength(40);
    expect(screen.queryByPlaceholderText('Search...')).toBeNull();
    expect(screen.queryByText(/^Page /)).toBeNull();
  });
});

describe('DataTable cells', () => {
  it('shows an em dash for missing values, custom cells, numeric alignment and truncation ranks', () => {
    const columns: DataTableColumn<Feed>[] = [
      ...COLUMNS.slice(0, 2),
      { ...COLUMNS[2]!, cell: (value) => `${String(value)} errs` },
    ];
    render(<DataTable data={[{ id: 'x', name: 'Only', facility: null, errors: 2 }]} columns={columns} />);
    const [name, facility, errors] = within(bodyRows()[0]!).getAllByRole('cell');
    expect(facility).toHaveTextContent('—');
    expect(errors).toHaveTextContent('2 errs');
    expect(errors!.className).toContain('text-right');
    // By default the first column is protected and the last truncates first.
    expect(name).toHaveAttribute('data-truncate-rank', '2');
    expect(name!.className).toContain('whitespace-nowrap');
    expect(name!.className).not.toContain('truncate');
    expect(errors).toHaveAttribute('data-truncate-rank', '0');
    expect(errors!.className).toContain('truncate');
  });

  it('protects the last key of an explicit truncation order', () => {
    render(<DataTable data={feeds(1)} columns={COLUMNS} truncationOrder={['name', 'errors', 'facility']} />);
    const [name, facility] = within(bodyRows()[0]!).getAllByRole('cell');
    expect(name!.className).toContain('truncate');
    expect(facility!.className).toContain('whitespace-nowrap');
  });

  it('shows the empty message or content in one full-width row', () => {
    const { rerender } = render(<DataTable data={[]} columns={COLUMNS} />);
    expect(screen.getByRole('cell', { name: 'No data' })).toHaveAttribute('colspan', '3');
    rerender(<DataTable data={[]} columns={COLUMNS} emptyContent={<b>Nothing yet</b>} />);
    expect(screen.getByText('Nothing yet')).toBeInTheDocument();
  });
});

describe('DataTable interactive rows', () => {
  it('clicks focus, select and expand a row; Escape collapses it', async () => {
    const onRowSelect = vi.fn();
    const onFocusedRowChange = vi.fn();
    render(
      <DataTable
        data={feeds(3)}
        columns={COLUMNS}
        onRowSelect={onRowSelect}
        onFocusedRowChange={onFocusedRowChange}
        renderExpandedRow={(row) => <p>Detail of {row.name}</p>}
      />,
    );
    const row = bodyRows()[1]!;
    expect(row).toHaveAttribute('data-cv-row-id', 'f2');
    await userEvent.click(row);
    expect(onRowSelect).toHaveBeenCalledWith(expect.objectContaining({ id: 'f2' }));
    expect(onFocusedRowChange).toHaveBeenCalledWith('f2', expect.objectContaining({ id: 'f2' }));
    expect(row).toHaveAttribute('aria-selected', 'true');
    expect(row).toHaveAttribute('aria-expanded', 'true');
    expect(screen.getByText('Detail of Feed 002')).toBeInTheDocument();
    row.focus();
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByText('Detail of Feed 002')).toBeNull();
  });

  it('opens with Enter when onRowOpen is given, and Space from an inner checkbox is left alone', async () => {
    const onRowOpen = vi.fn();
    const columns: DataTableColumn<Feed>[] = [
      {
        key: 'name',
        header: 'Name',
        cell: (value) => <input type="checkbox" aria-label={`pick ${String(value)}`} />,
      },
    ];
    render(
      <DataTable data={feeds(2)} columns={columns} onRowOpen={onRowOpen} renderExpandedRow={() => 'open'} />,
    );
    bodyRows()[0]!.focus();
    await userEvent.keyboard('{Enter}');
    expect(onRowOpen).toHaveBeenCalledWith(expect.objectContaining({ id: 'f1' }));
    screen.getByRole('checkbox', { name: 'pick Feed 002' }).focus();
    await userEvent.keyboard(' ');
    expect(screen.getByRole('checkbox', { name: 'pick Feed 002' })).toBeChecked();
    expect(screen.queryByText('open')).toBeNull();
  });

  it('keeps focus and expansion with their record when the data refreshes in a new order', async () => {
    function Harness() {
      const [data, setData] = useState(feeds(4));
      return (
        <>
          <button onClick={() => setData((rows) => [{ ...rows[3]!, errors: 99 }, ...rows.slice(0, 3)])}>
            refresh
          </button>
          <DataTable data={data} columns={COLUMNS} renderExpandedRow={(row) => <p>Detail of {row.name}</p>} />
        </>
      );
    }
    render(<Harness />);
    await userEvent.click(bodyRows()[1]!);
    expect(screen.getByText('Detail of Feed 002')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'refresh' }));
    expect(screen.getByText('Detail of Feed 002')).toBeInTheDocument();
    const focused = bodyRows().find((row) => row.getAttribute('aria-selected') === 'true');
    expect(focused).toHaveAttribute('data-cv-row-id', 'f2');
  });

  it('moves with the arrow keys within the page, clamped at the ends, carrying the expansion', async () => {
    const onFocusedRowChange = vi.fn();
    render(
      <DataTable
        data={feeds(3)}
        columns={COLUMNS}
        onFocusedRowChange={onFocusedRowChange}
        renderExpandedRow={(row) => <p>Detail of {row.name}</p>}
      />,
    );
    await userEvent.click(bodyRows()[1]!);
    bodyRows()[1]!.focus();
    await userEvent.keyboard('{ArrowDown}');
    expect(onFocusedRowChange).toHaveBeenLastCalledWith('f3', expect.anything());
    expect(screen.getByText('Detail of Feed 003')).toBeInTheDocument();
    const last = bodyRows().find((row) => row.dataset.cvRowId === 'f3')!;
    last.focus();
    await userEvent.keyboard('{ArrowDown}');
    expect(onFocusedRowChange).toHaveBeenLastCalledWith('f3', expect.anything());
  });
});

describe("DataTable rows whose ids are the Bridge's long words", () => {
  // Ids of a megabyte that differ only in their last unit, beside a short one.
  const long = (last: string) => `${'\u4e00'.repeat(1 << 20)}${last}`;
  const records: Feed[] = [
    { id: long('a'), name: 'Long a', facility: null, errors: 1 },
    { id: long('b'), name: 'Long b', facility: null, errors: 2 },
    { id: 'short', name: 'Short', facility: null, errors: 3 },
  ];

  it('keys each row by a bounded id of its own and speaks the whole id to the caller', async () => {
    const onFocusedRowChange = vi.fn();
    const onExpandedRowChange = vi.fn();
    function Harness() {
      const [focused, setFocused] = useState<string | null>(long('b'));
      return (
        <DataTable
          data={records}
          columns={COLUMNS}
          focusedRowId={focused}
          onFocusedRowChange={(id, row) => {
            onFocusedRowChange(id, row);
            setFocused(id);
          }}
          expandedRowId={null}
          onExpandedRowChange={onExpandedRowChange}
          renderExpandedRow={(row) => <p>Detail of {row.name}</p>}
        />
      );
    }
    render(<Harness />);
    const ids = bodyRows().map((row) => row.dataset.cvRowId ?? '');
    expect(new Set(ids).size).toBe(3);
    expect(ids[2]).toBe('short');
    for (const id of ids) expect(id.length).toBeLessThan(TABLE_ROW_ID_KEPT + 40);
    expect(ids[1]).toBe(tableRowId(long('b')));
    // The caller's focus, given by the whole id, marks its row.
    expect(bodyRows()[1]).toHaveAttribute('aria-selected', 'true');

    await userEvent.click(bodyRows()[0]!);
    expect(onFocusedRowChange).toHaveBeenLastCalledWith(long('a'), records[0]);
    expect(onExpandedRowChange).toHaveBeenLastCalledWith(long('a'), records[0]);
    expect(bodyRows()[0]).toHaveAttribute('aria-selected', 'true');
    bodyRows()[0]!.focus();
    await userEvent.keyboard('{ArrowDown}');
    expect(onFocusedRowChange).toHaveBeenLastCalledWith(long('b'), records[1]);
  });

  it('tells apart long ids its hash reads alike, on the page and to the caller', async () => {
    // Two ids that differ in one unit past the kept beginning, between the units hashed.
    const body = 'y'.repeat((1 << 20) + 1000);
    const differAt = (unit: string) => `${body.slice(0, 1000)}${unit}${body.slice(1001)}`;
    const twins: Feed[] = [
      { id: differAt('a'), name: 'Twin a', facility: null, errors: 1 },
      { id: differAt('b'), name: 'Twin b', facility: null, errors: 2 },
    ];
    expect(tableRowId(twins[0]!.id)).toBe(tableRowId(twins[1]!.id));
    const onFocusedRowChange = vi.fn();
    render(
      <DataTable
        data={twins}
        columns={COLUMNS}
        onRowSelect={() => {}}
        onFocusedRowChange={onFocusedRowChange}
      />,
    );
    const ids = bodyRows().map((row) => row.dataset.cvRowId);
    expect(new Set(ids).size).toBe(2);
    await userEvent.click(bodyRows()[1]!);
    expect(onFocusedRowChange).toHaveBeenLastCalledWith(twins[1]!.id, twins[1]);
  });

  it('keeps a short id as it is and never shortens a long one to a short one', () => {
    const exactlyKept = 'k'.repeat(TABLE_ROW_ID_KEPT);
    expect(tableRowId(exactlyKept)).toBe(exactlyKept);
    const shortened = tableRowId(`${exactlyKept}k`);
    expect(shortened.length).toBeGreaterThan(TABLE_ROW_ID_KEPT);
    expect(tableRowId(`${exactlyKept}j`)).not.toBe(shortened);
  });
});

describe('DataTable right after mounting', () => {
  // Rendering outside act leaves any work React put off pending while the test runs, as a
  // quick first click in the browser would find it.
  function mountWithoutAct(element: React.ReactElement) {
    const actEnvironment = globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean };
    const previous = actEnvironment.IS_REACT_ACT_ENVIRONMENT;
    actEnvironment.IS_REACT_ACT_ENVIRONMENT = false;
    const container = document.createElement('div');
    document.body.appendChild(container);
    const root = createRoot(container);
    flushSync(() => root.render(element));
    const click = (name: string | RegExp) =>
      flushSync(() => within(container).getAllByRole('button', { name })[0]!.click());
    const names = () =>
      Array.from(container.querySelectorAll('tbody tr'), (row) => row.querySelector('td')?.textContent);
    const unmount = () => {
      flushSync(() => root.unmount());
      container.remove();
      actEnvironment.IS_REACT_ACT_ENVIRONMENT = previous;
    };
    return { container, click, names, unmount };
  }

  it('shows the first page with the page count of all rows, and sorts all of them', () => {
    const table = mountWithoutAct(<DataTable data={feeds(300)} columns={COLUMNS} pageSize={10} />);
    try {
      expect(table.names()).toEqual(feeds(10).map((feed) => feed.name));
      expect(within(table.container).getByText('Page 1 of 30')).toBeInTheDocument();
      table.click(/Name/);
      table.click(/Name/);
      expect(table.names().slice(0, 3)).toEqual(['Feed 300', 'Feed 299', 'Feed 298']);
      expect(within(table.container).getByText('Page 1 of 30')).toBeInTheDocument();
    } finally {
      table.unmount();
    }
  });

  it('pages to the rows after the first page', () => {
    const table = mountWithoutAct(<DataTable data={feeds(300)} columns={COLUMNS} pageSize={10} />);
    try {
      table.click('Next page');
      expect(table.names()).toEqual(
        feeds(20)
          .slice(10)
          .map((feed) => feed.name),
      );
      expect(within(table.container).getByText('Page 2 of 30')).toBeInTheDocument();
    } finally {
      table.unmount();
    }
  });

  it('searches all rows', () => {
    const table = mountWithoutAct(<DataTable data={feeds(300)} columns={COLUMNS} filterable pageSize={10} />);
    try {
      const search = within(table.container).getByPlaceholderText('Search...') as HTMLInputElement;
      const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')?.set;
      flushSync(() => {
        setValue?.call(search, 'feed 25');
        search.dispatchEvent(new Event('input', { bubbles: true }));
      });
      expect(table.names()).toEqual([
        'Feed 250',
        'Feed 251',
        'Feed 252',
        'Feed 253',
        'Feed 254',
        'Feed 255',
        'Feed 256',
        'Feed 257',
        'Feed 258',
        'Feed 259',
      ]);
      expect(within(table.container).queryByText(/^Page /)).toBeNull();
    } finally {
      table.unmount();
    }
  });
});
