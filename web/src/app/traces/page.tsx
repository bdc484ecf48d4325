import { TraceExplorerScreen } from '@/investigation';

export default function TracesPage() {
  return <TraceExplorerScreen />;
}
