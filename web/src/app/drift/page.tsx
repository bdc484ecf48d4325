import { DriftPage } from '@/monitoring';

export default function DriftRoutePage() {
  return <DriftPage />;
}
