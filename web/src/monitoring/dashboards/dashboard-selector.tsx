import Link from 'next/link';
import { Card } from '@/design-system';
import { DASHBOARD_CHOICES } from './dashboard-model';

export function DashboardSelector() {
  return (
    <div className="flex flex-col gap-6 p-6">
      <header>
        <h1 className="text-desktop-xl font-semibold text-text-primary">Analytics Dashboards</h1>
        <p className="text-desktop-sm text-text-secondary">
          Select a dashboard to monitor specific aspects of your interface fleet.
        </p>
      </header>
      <ul className="grid grid-cols-1 gap-4 md:grid-cols-2 xl:grid-cols-3">
        {DASHBOARD_CHOICES.map((choice) => (
          <li key={choice.id}>
            <Link
              href={`/analytics/${choice.id}`}
              className="block rounded-surface focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none"
            >
              <Card interactive className="h-full p-4">
                <h2 className="text-desktop-base font-semibold text-text-primary">{choice.name}</h2>
                <p className="mt-1 text-desktop-sm text-text-secondary">{choice.description}</p>
              </Card>
            </Link>
          </li>
        ))}
      </ul>
    </div>
  );
}
