import { KitFixture } from './kit-fixture';

// A page that shows every design-system component, driven by the browser tests.
export default function DesignKitPage() {
  return <KitFixture />;
}
