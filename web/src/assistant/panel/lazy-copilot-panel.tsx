'use client';

import dynamic from 'next/dynamic';

/**
 * The assistant panel in a chunk of its own: the frame mounts it the first time the pane
 * opens, so the first screen never loads the panel's code.
 */
export const LazyNorvCopilotPanel = dynamic(
  () => import('./norv-copilot-panel').then((module) => module.NorvCopilotPanel),
  { ssr: false },
);
