'use client';

import { buildFeedbackReport, submitFeedback } from './feedback';
import { HelpFeedbackModal } from './help-feedback-modal';
import { useFeedbackDiagnostics, useInstallId } from './help-hooks';

export interface NorvHelpFeedbackProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** The feedback service's address; the build's own when absent. */
  feedbackBaseUrl?: string;
}

/** The help dialog with this installation's diagnostics, sending to the feedback service. */
export function NorvHelpFeedback({ open, onOpenChange, feedbackBaseUrl }: NorvHelpFeedbackProps) {
  const installId = useInstallId();
  const diagnostics = useFeedbackDiagnostics();
  return (
    <HelpFeedbackModal
      open={open}
      onOpenChange={onOpenChange}
      diagnostics={diagnostics}
      onSubmit={(draft) =>
        submitFeedback(buildFeedbackReport(draft, installId), { installId, baseUrl: feedbackBaseUrl })
      }
    />
  );
}
