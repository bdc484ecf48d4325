import { RemediationReviewScreen } from '@/investigation';

export default function HealingPage() {
  return <RemediationReviewScreen />;
}
