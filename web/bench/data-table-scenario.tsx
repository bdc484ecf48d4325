import { createElement } from 'react';
import { flushSync } from 'react-dom';
import { createRoot, type Root } from 'react-dom/client';

// Production React has no act(); flushSync commits each update before it returns.
const act = (fn: () => void) => flushSync(fn);
import { DataTable, type DataTableColumn } from '@/design-system';

interface Message {
  id: string;
  source: string;
  type: string;
  facility: string;
  errors: number;
  receivedAt: string;
}

const COLUMNS: DataTableColumn<Message>[] = [
  { key: 'source', header: 'Source', sortable: true },
  { key: 'type', header: 'Type', sortable: true },
  { key: 'facility', header: 'Facility', sortable: true },
  { key: 'errors', header: 'Errors', sortable: true, numeric: true },
  { key: 'receivedAt', header: 'Received', sortable: true },
];

const TYPES = ['ADT^A01', 'ORU^R01', 'ORM^O01', 'SIU^S12', 'MDM^T02'];
const FACILITIES = ['North Campus', 'South Campus', 'Eastside Clinic', 'Riverside Lab'];

export function makeRows(count: number): Message[] {
  return Array.from({ length: count }, (_, i) => ({
    id: `msg-${i}`,
    source: `Interface ${(i * 7919) % 997}`,
    type: TYPES[i % TYPES.length]!,
    facility: FACILITIES[(i * 31) % FACILITIES.length]!,
    errors: (i * 2654435761) % 17,
    receivedAt: new Date(Date.UTC(2025, 0, 1, 0, 0, (i * 37) % 86_400)).toISOString(),
  }));
}

export interface Mounted {
  container: HTMLElement;
  root: Root;
}

export function mount(rows: Message[], pageSize: number): Mounted {
  const container = document.createElement('div');
  document.body.appendChild(container);
  const root = createRoot(container);
  act(() => {
    root.render(
      createElement(DataTable<Message>, { data: rows, columns: COLUMNS, filterable: true, pageSize }),
    );
  });
  return { container, root };
}

export function unmount({ container, root }: Mounted): void {
  act(() => root.unmount());
  container.remove();
}

export function clickSort({ container }: Mounted, header: string): void {
  const button = Array.from(container.querySelectorAll('th button')).find((b) => b.textContent === header);
  if (!(button instanceof HTMLElement)) throw new Error(`no sortable header ${header}`);
  act(() => button.click());
}

export function typeFilter({ container }: Mounted, text: string): void {
  const input = container.querySelector('input[type="search"]');
  if (!(input instanceof HTMLInputElement)) throw new Error('no search box');
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')?.set;
  act(() => {
    setValue?.call(input, text);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

export function renderedRowCount({ container }: Mounted): number {
  return container.querySelectorAll('tbody tr').length;
}
