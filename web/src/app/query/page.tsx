import { QueryBuilder } from '@/monitoring';

export default function QueryRoutePage() {
  return <QueryBuilder />;
}
