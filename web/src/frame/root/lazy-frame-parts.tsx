'use client';

import dynamic from 'next/dynamic';

// What the frame draws only on demand (the palette, help and the
// first-start welcome) lives in chunks of its own, so the first screen loads and runs
// only what it shows. Each is fetched the first time it is asked for.

export const LazyCommandPalette = dynamic(
  () => import('../palette/command-palette').then((module) => module.CommandPalette),
  { ssr: false },
);

export const LazyHelpFeedback = dynamic(
  () => import('../help/norv-help-feedback').then((module) => module.NorvHelpFeedback),
  { ssr: false },
);

export const LazyOnboardingSequence = dynamic(
  () => import('../onboarding/onboarding-sequence').then((module) => module.OnboardingSequence),
  { ssr: false },
);
