import { CircuitBreakersScreen } from '@/investigation';

export default function CircuitBreakersPage() {
  return <CircuitBreakersScreen />;
}
