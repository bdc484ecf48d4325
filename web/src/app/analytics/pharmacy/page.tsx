import { PharmacyMonitorDashboard } from '@/monitoring';

export default function PharmacyDashboardRoutePage() {
  return <PharmacyMonitorDashboard />;
}
