import { SilencesScreen } from '@/alerts';

export default function SilencesPage() {
  return <SilencesScreen />;
}
