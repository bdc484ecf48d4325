import { NetworkPage } from '@/monitoring';

export default function NetworkRoutePage() {
  return <NetworkPage />;
}
