import { FleetOverviewDashboard } from '@/monitoring';

export default function FleetDashboardRoutePage() {
  return <FleetOverviewDashboard />;
}
