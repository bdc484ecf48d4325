import { SourcesPage } from '@/monitoring';

export default function SourcesRoutePage() {
  return <SourcesPage />;
}
