import { Suspense } from 'react';
import { FrameFixture } from './frame-fixture';

// A page that mounts the application frame with its keyboard layer, driven by the browser tests.
export default function FrameKitPage() {
  return (
    <Suspense>
      <FrameFixture />
    </Suspense>
  );
}
