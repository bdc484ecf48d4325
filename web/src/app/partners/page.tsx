import { PartnerList } from '@/monitoring';

export default function PartnersRoutePage() {
  return <PartnerList />;
}
