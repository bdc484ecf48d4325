import { NotFoundScreen } from '@/frame';

export default function NotFound() {
  return <NotFoundScreen />;
}
