import { LabMonitorDashboard } from '@/monitoring';

export default function LabsDashboardRoutePage() {
  return <LabMonitorDashboard />;
}
