import { ADTMonitorDashboard } from '@/monitoring';

export default function AdtDashboardRoutePage() {
  return <ADTMonitorDashboard />;
}
