'use client';

export interface NorvAiSettingsTabProps {
  returnTo: string | null;
}

/** The assistant's settings; filled in once the assistant settings client is in place. */
export function NorvAiSettingsTab(_props: NorvAiSettingsTabProps) {
  return <p className="text-desktop-sm text-text-secondary">Brisa settings open here.</p>;
}
