import { QueryBuilder } from '@/monitoring';

export default function AnalyticsQueryRoutePage() {
  return <QueryBuilder />;
}
