import { DashboardSelector } from '@/monitoring';

export default function DashboardsRoutePage() {
  return <DashboardSelector />;
}
