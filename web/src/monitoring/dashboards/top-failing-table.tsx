'use client';

import type { FailingInterfaceRank } from '@/client-core';
import { DataTable, DensityMenu, useDensity, type DataTableColumn, type Density } from '@/design-system';
import { formatCount } from '../shared/format';

type RankRow = FailingInterfaceRank & { interfaceName: string };

const COLUMNS: DataTableColumn<RankRow>[] = [
  { key: 'rank', header: 'Rank', numeric: true },
  { key: 'interfaceName', header: 'Interface' },
  {
    key: 'value',
    header: 'Failures',
    numeric: true,
    cell: (v) => <span className="text-status-error">{formatCount(v as number)}</span>,
  },
];

function RankTable({ items, density }: { items: readonly FailingInterfaceRank[]; density: Density }) {
  const rows: RankRow[] = items.map((item) => ({
    ...item,
    interfaceName: item.interfaceName || item.interfaceId,
  }));
  return (
    <DataTable
      data={rows}
      columns={COLUMNS}
      density={density}
      truncationOrder={['rank', 'value', 'interfaceName']}
      getRowId={(row, index) => `${row.rank}:${row.interfaceId}:${index}`}
    />
  );
}

function Section({
  items,
  density,
  menu,
}: {
  items: readonly FailingInterfaceRank[];
  density: Density;
  menu?: React.ReactNode;
}) {
  return (
    <section className="flex flex-col gap-2" aria-labelledby="top-failing">
      <div className="flex items-center justify-between">
        <h2 id="top-failing" className="text-desktop-lg font-semibold">
          Top Failing Interfaces
        </h2>
        {menu}
      </div>
      <RankTable items={items} density={density} />
    </section>
  );
}

/**
 * The fleet dashboard's ranking, with its density kept under "norv:fleet:density". The
 * frame's density chord cycles the sources list only, so this menu shows no chord.
 */
export function FleetTopFailing({ items }: { items: readonly FailingInterfaceRank[] }) {
  const { density, setDensity } = useDensity('norv', 'fleet', 'dense');
  return (
    <Section
      items={items}
      density={density}
      menu={<DensityMenu value={density} onValueChange={setDensity} shortcut={null} />}
    />
  );
}

export function ErrorTopFailing({ items }: { items: readonly FailingInterfaceRank[] }) {
  return <Section items={items} density="dense" />;
}
