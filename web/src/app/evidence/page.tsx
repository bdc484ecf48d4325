import { EvidenceScreen } from '@/investigation';

export default function EvidencePage() {
  return <EvidenceScreen />;
}
