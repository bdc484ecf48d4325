import { DeviationsScreen } from '@/investigation';

export default function DeviationsPage() {
  return <DeviationsScreen />;
}
