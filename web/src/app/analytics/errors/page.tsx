import { ErrorAnalysisDashboard } from '@/monitoring';

export default function ErrorsDashboardRoutePage() {
  return <ErrorAnalysisDashboard />;
}
