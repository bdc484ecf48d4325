import { DashboardSelector } from '@/monitoring';

export default function AnalyticsRoutePage() {
  return <DashboardSelector />;
}
