import { PlaybookEditorScreen } from '@/investigation';

export default function PlaybooksPage() {
  return <PlaybookEditorScreen />;
}
