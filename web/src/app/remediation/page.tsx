import { RemediationHistoryScreen } from '@/investigation';

export default function RemediationPage() {
  return <RemediationHistoryScreen />;
}
