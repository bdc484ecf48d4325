import { HomeOverviewPage } from '@/frame';

export default function HomePage() {
  return <HomeOverviewPage />;
}
