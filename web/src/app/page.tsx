import { ShellAnswersPanel } from '@/frame';

export default function HomePage() {
  return <ShellAnswersPanel />;
}
