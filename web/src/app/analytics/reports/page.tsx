import { ReportScheduler } from '@/monitoring';

export default function AnalyticsReportsRoutePage() {
  return <ReportScheduler />;
}
