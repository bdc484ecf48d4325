'use client';

import { useId, useState } from 'react';
import {
  Button,
  CopyableAddress,
  Input,
  Modal,
  ModalFooter,
  Select,
  SelectItem,
  Textarea,
  Toggle,
  useExternalOpener,
  useWriteGuard,
  type ExternalOpenResult,
  displayText,
} from '@/design-system';
import { textBoundNote } from '@/client-core';
import {
  FEEDBACK_EMAIL_BOUND,
  FEEDBACK_MESSAGE_BOUND,
  HELP_FEEDBACK_MIN_MESSAGE_LENGTH,
  safeIssueUrl,
  type FeedbackCategory,
  type FeedbackDiagnostics,
  type FeedbackDraft,
  type FeedbackResult,
} from './feedback';
import { openThroughShell } from '../root/shell-opener';

const SEND_FAILED = 'Could not submit feedback. Please try again.';

type Status =
  | { kind: 'idle' }
  | { kind: 'sending' }
  | { kind: 'error'; message: string }
  | { kind: 'sent'; issueUrl: string | null };

export interface HelpFeedbackModalProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  diagnostics: FeedbackDiagnostics;
  onSubmit: (draft: FeedbackDraft) => Promise<FeedbackResult> | void;
}

const CATEGORIES: [FeedbackCategory, string][] = [
  ['bug', 'Bug'],
  ['feature', 'Feature'],
  ['question', 'Question'],
  ['other', 'Other'],
];

export function HelpFeedbackModal({ open, onOpenChange, diagnostics, onSubmit }: HelpFeedbackModalProps) {
  // The form lives inside the open dialog only, so closing discards it.
  return open ? (
    <OpenHelpFeedback onOpenChange={onOpenChange} diagnostics={diagnostics} onSubmit={onSubmit} />
  ) : null;
}

function OpenHelpFeedback({ onOpenChange, diagnostics, onSubmit }: Omit<HelpFeedbackModalProps, 'open'>) {
  const [category, setCategory] = useState<FeedbackCategory>('bug');
  const [message, setMessage] = useState('');
  const [email, setEmail] = useState('');
  const [includeScreenshot, setIncludeScreenshot] = useState(false);
  const [includeLogs, setIncludeLogs] = useState(false);
  const [status, setStatus] = useState<Status>({ kind: 'idle' });
  const writes = useWriteGuard();
  const ids = useId();
  const close = () => onOpenChange(false);

  const messageNote = textBoundNote(message.trim(), FEEDBACK_MESSAGE_BOUND);
  const emailNote = textBoundNote(email.trim(), FEEDBACK_EMAIL_BOUND);
  const canSend =
    message.trim().length >= HELP_FEEDBACK_MIN_MESSAGE_LENGTH &&
    messageNote === null &&
    emailNote === null &&
    status.kind !== 'sending';

  const submit = () => {
    if (!canSend) return;
    const trimmedEmail = email.trim();
    const draft: FeedbackDraft = {
      category,
      message: message.trim(),
      ...(trimmedEmail ? { email: trimmedEmail } : {}),
      app: diagnostics.appName,
      appVersion: diagnostics.appVersion ?? 'unknown',
      os: diagnostics.os ?? 'unknown',
      route: diagnostics.route,
      diagnostics: { includeScreenshot, includeLogs },
    };
    // Sent once per press: a second press while the report is out sends nothing.
    void writes.run(async () => {
      const pending = onSubmit(draft);
      if (!pending) {
        close();
        return;
      }
      setStatus({ kind: 'sending' });
      try {
        const result = await pending;
        setStatus(
          result.ok
            ? { kind: 'sent', issueUrl: safeIssueUrl(result.issueUrl) }
            : { kind: 'error', message: result.error || SEND_FAILED },
        );
      } catch {
        setStatus({ kind: 'error', message: SEND_FAILED });
      }
    });
  };

  if (status.kind === 'sent')
    return <SentView issueUrl={status.issueUrl} onDone={close} onOpenChange={onOpenChange} />;

  const attached: [string, string | undefined][] = [
    ['App', diagnostics.appName],
    ['Version', diagnostics.appVersion],
    ['OS', diagnostics.os],
    ['Route', diagnostics.route],
  ];
  const label = 'text-desktop-sm font-medium text-text-primary';
  const hint = 'ml-1 font-normal text-text-secondary';
  return (
    <Modal
      open
      onOpenChange={onOpenChange}
      size="lg"
      title="Help & feedback"
      description="Tell us what's working or what's broken. The context below is attached so we can reproduce it."
    >
      <form
        className="flex flex-col gap-4"
        onSubmit={(event) => {
          event.preventDefault();
          submit();
        }}
      >
        <div className="flex flex-col gap-1">
          <span id={`${ids}-category`} className={label}>
            Category
          </span>
          <Select
            value={category}
            onValueChange={(value) =>
              setCategory(CATEGORIES.find(([known]) => known === value)?.[0] ?? 'bug')
            }
            ariaLabel="Category"
          >
            {CATEGORIES.map(([value, text]) => (
              <SelectItem key={value} value={value}>
                {text}
              </SelectItem>
            ))}
          </Select>
        </div>
        <div className="flex flex-col gap-1">
          <label htmlFor={`${ids}-message`} className={label}>
            Message
            <span className={hint}>(required, min {HELP_FEEDBACK_MIN_MESSAGE_LENGTH} characters)</span>
          </label>
          <Textarea
            id={`${ids}-message`}
            rows={4}
            placeholder="Describe what happened…"
            value={message}
            error={messageNote ?? undefined}
            onChange={(event) => setMessage(event.target.value)}
          />
        </div>
        <div className="flex flex-col gap-1">
          <label htmlFor={`${ids}-email`} className={label}>
            Email<span className={hint}>(optional)</span>
          </label>
          <Input
            id={`${ids}-email`}
            type="email"
            placeholder="you@hospital.example"
            value={email}
            error={emailNote ?? undefined}
            onChange={(event) => setEmail(event.target.value)}
          />
        </div>
        <section
          aria-label="Attached automatically"
          className="rounded-surface border border-border-subtle p-3 text-desktop-sm"
        >
          <h3 className="mb-2 text-desktop-xs font-semibold tracking-wide text-text-secondary uppercase">
            Attached automatically
          </h3>
          <dl className="grid grid-cols-[6rem_1fr] gap-y-1">
            {attached.map(([name, value]) => (
              <div key={name} className="contents">
                <dt className="text-text-secondary">{name}</dt>
                <dd className="font-mono text-desktop-xs">{value || 'unknown'}</dd>
              </div>
            ))}
          </dl>
        </section>
        <Toggle
          label="Include a screenshot"
          checked={includeScreenshot}
          onCheckedChange={setIncludeScreenshot}
        />
        <Toggle label="Include recent logs" checked={includeLogs} onCheckedChange={setIncludeLogs} />
        {status.kind === 'error' && (
          <p role="alert" className="text-desktop-sm text-status-error">
            {displayText(status.message)}
          </p>
        )}
        <ModalFooter>
          <Button type="button" variant="ghost" onClick={close}>
            Cancel
          </Button>
          <Button type="submit" disabled={!canSend} loading={writes.isBusy()}>
            {status.kind === 'sending' ? 'Sending…' : status.kind === 'error' ? 'Try again' : 'Send feedback'}
          </Button>
        </ModalFooter>
      </form>
    </Modal>
  );
}

/** Why an issue's address is shown instead of opened, by what became of the attempt. */
function issueOpenMessage(result: ExternalOpenResult, issueUrl: string): string | null {
  if (result.ok) return null;
  if (result.isRefused) {
    return `Norv doesn't open links to ${new URL(issueUrl).host} in your browser. Copy the link to open it yourself:`;
  }
  return "Your browser didn't open. Copy the link to open it yourself:";
}

function SentView({
  issueUrl,
  onDone,
  onOpenChange,
}: {
  issueUrl: string | null;
  onDone: () => void;
  onOpenChange: (open: boolean) => void;
}) {
  // The page never opens an outside address itself: without a frame's opener, the shell's.
  const opener = useExternalOpener() ?? openThroughShell;
  const [openFailure, setOpenFailure] = useState<string | null>(null);
  return (
    <Modal
      open
      onOpenChange={onOpenChange}
      size="lg"
      title="Thanks — we got it"
      description="Your feedback was sent and turned into a tracked issue."
    >
      <p className="text-desktop-sm text-text-secondary">We&apos;ll follow up if we need more detail.</p>
      {issueUrl && (
        <a
          href={issueUrl}
          target="_blank"
          rel="noreferrer"
          onClick={(event) => {
            // Inside the shell a new browsing context opens nothing; the shell's opener
            // takes the address to the user's browser, if its allowlist lets it.
            event.preventDefault();
            setOpenFailure(null);
            void opener(issueUrl).then((result) => setOpenFailure(issueOpenMessage(result, issueUrl)));
          }}
          className="mt-3 inline-block text-desktop-sm font-medium text-accent-current underline underline-offset-2"
        >
          View your issue
        </a>
      )}
      {issueUrl && openFailure && (
        <CopyableAddress
          className="mt-3 items-start"
          message={openFailure}
          address={issueUrl}
          copyLabel="Copy link"
        />
      )}
      <ModalFooter>
        <Button onClick={onDone}>Done</Button>
      </ModalFooter>
    </Modal>
  );
}
