import { ReviewQueueScreen } from '@/investigation';

export default function ReviewPage() {
  return <ReviewQueueScreen />;
}
