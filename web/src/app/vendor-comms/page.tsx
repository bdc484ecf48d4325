import { VendorCommsScreen } from '@/investigation';

export default function VendorCommsPage() {
  return <VendorCommsScreen />;
}
