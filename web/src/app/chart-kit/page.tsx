import { ChartKit } from '@/design-system';

// A bare chart the chart benchmark drives.
export default function ChartKitPage() {
  return <ChartKit />;
}
