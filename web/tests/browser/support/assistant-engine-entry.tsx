import { useEffect } from 'react';
import { createRoot } from 'react-dom/client';
import { projectAgentTranscript } from '@/assistant/agent-transcript';
import { aiSettingsClient } from '@/assistant/ai-settings-client';
import { bridgeAiRequests } from '@/assistant/ai-requests';
import { createAiStore } from '@/assistant/ai-store';
import { useAISettings, type AISettingsState } from '@/assistant/use-ai-settings';

// The assistant's engine as the page builds it, without the page around it: the
// store over this page's local storage and the Bridge requests it makes.
const store = createAiStore({
  product: 'Norv',
  requests: bridgeAiRequests,
  onCreateThread: () => undefined,
  namespace: 'corvane-norv-ai',
});

let settings: AISettingsState | null = null;

function SettingsProbe() {
  const state = useAISettings(aiSettingsClient);
  useEffect(() => {
    settings = state;
  });
  return null;
}

/** Mounts a component holding the settings hook; `settingsHook` answers its latest value. */
function mountSettingsProbe(): void {
  const host = document.createElement('div');
  document.body.appendChild(host);
  createRoot(host).render(<SettingsProbe />);
}

export { store, projectAgentTranscript, mountSettingsProbe };
export const settingsHook = () => settings;
