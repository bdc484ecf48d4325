import { ReportScheduler } from '@/monitoring';

export default function ReportsRoutePage() {
  return <ReportScheduler />;
}
