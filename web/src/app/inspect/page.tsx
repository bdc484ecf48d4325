import { InspectCard } from '@/investigation';

export default function InspectPage() {
  return <InspectCard />;
}
