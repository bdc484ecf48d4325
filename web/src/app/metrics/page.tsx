import { MetricsPage } from '@/monitoring';

export default function MetricsRoutePage() {
  return <MetricsPage />;
}
