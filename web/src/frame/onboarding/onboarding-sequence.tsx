'use client';

import { useEffect, useRef, useState, type ReactNode } from 'react';
import { Button, Checkbox, Modal, ModalFooter } from '@/design-system';
import type { FrameLinkStatus } from '../shell/frame-model';
import {
  isOnboardingShowing,
  stepOnboarding,
  type OnboardingEvent,
  type OnboardingState,
} from './onboarding-machine';
import type { WelcomeContent } from './norv-welcome';
import { useFirstVisit } from './use-first-visit';
import { WelcomeModal } from './welcome-modal';

export interface BridgeStepProps {
  appName: string;
  port: number;
  onStartBridge?: () => void;
  onRetry: () => void;
  onOpenSettings: () => void;
}

export interface OnboardingSequenceProps {
  firstVisitKey: string;
  appName: string;
  welcome: WelcomeContent;
  onComplete: (useSampleData: boolean) => void;
  onSkip?: () => void;
  bridgeStatus: FrameLinkStatus;
  bridgePort: number;
  onStartBridge?: () => void;
  onRetry: () => void;
  onOpenSettings: () => void;
  onActiveChange?: (active: boolean) => void;
  /** Draws the Bridge step's body; the root passes the gate's offline panel. */
  renderBridgeStep?: (props: BridgeStepProps) => ReactNode;
}

function PlainBridgeStep({ appName, port, onStartBridge, onRetry, onOpenSettings }: BridgeStepProps) {
  return (
    <div className="flex flex-col gap-3 text-desktop-sm text-text-secondary">
      <p>
        {appName} can&apos;t reach the Bridge on port {port} yet.
      </p>
      <div className="flex gap-2">
        {onStartBridge && <Button onClick={onStartBridge}>Start Bridge</Button>}
        <Button variant="secondary" onClick={onRetry}>
          Retry
        </Button>
        <Button variant="ghost" onClick={onOpenSettings}>
          Open settings
        </Button>
      </div>
    </div>
  );
}

export function OnboardingSequence(props: OnboardingSequenceProps) {
  const { firstVisit, markVisited } = useFirstVisit(props.firstVisitKey);
  const { welcome } = props;
  const [state, setState] = useState<OnboardingState>('idle');
  const [useSampleData, setUseSampleData] = useState(true);
  const latest = useRef(props);
  useEffect(() => {
    latest.current = props;
  });

  const send = (event: OnboardingEvent) => {
    const next = stepOnboarding(state, event);
    if (next.state === state) return;
    setState(next.state);
    if (next.state === 'done') markVisited();
    if (next.effect === 'complete') latest.current.onComplete(Boolean(welcome.sampleData) && useSampleData);
    if (next.effect === 'skip') latest.current.onSkip?.();
  };

  if (state === 'idle' && firstVisit) setState('welcome');
  // The Bridge step closes by itself once the probe finds the Bridge.
  const isBridgeOnline = props.bridgeStatus === 'online';
  useEffect(() => {
    // eslint-disable-next-line react-hooks/set-state-in-effect -- follows the Bridge probe, an outside system
    if (state === 'bridge' && isBridgeOnline) send({ type: 'bridge-online' });
  });

  const isShowing = isOnboardingShowing(state);
  useEffect(() => {
    latest.current.onActiveChange?.(isShowing);
  }, [isShowing]);

  const description = (
    <>
      <p>{welcome.description}</p>
      <section aria-label="Your first run" className="rounded-surface border border-border-subtle p-3">
        <h3 className="mb-2 text-desktop-xs font-semibold tracking-wide text-text-secondary uppercase">
          Your first run
        </h3>
        <ol className="list-decimal pl-5">
          {welcome.firstRunSteps.map((step) => (
            <li key={step}>{step}</li>
          ))}
        </ol>
        {welcome.sampleData && (
          <div className="mt-3">
            <Checkbox
              label={welcome.sampleData.checkboxLabel}
              checked={useSampleData}
              onCheckedChange={(checked) => setUseSampleData(checked === true)}
            />
            <p className="mt-1 pl-6 text-desktop-xs">{welcome.sampleData.description}</p>
          </div>
        )}
      </section>
      {welcome.note && <p className="text-desktop-xs">{welcome.note}</p>}
    </>
  );

  const renderBridgeStep = props.renderBridgeStep ?? PlainBridgeStep;
  return (
    <>
      <WelcomeModal
        open={state === 'welcome'}
        onOpenChange={(open) => {
          if (!open) send({ type: 'skip' });
        }}
        eyebrow={welcome.eyebrow}
        title={welcome.title}
        description={description}
        shortcuts={welcome.shortcuts}
        primaryLabel={welcome.primaryLabel}
        onPrimary={() => send({ type: 'primary', isBridgeOnline: props.bridgeStatus === 'online' })}
        onSecondary={() => send({ type: 'skip' })}
      />
      <Modal
        open={state === 'bridge'}
        onOpenChange={(open) => {
          if (!open) send({ type: 'continue-without-bridge' });
        }}
        size="md"
        srTitle={`Connect ${props.appName} to the Bridge`}
      >
        {renderBridgeStep({
          appName: props.appName,
          port: props.bridgePort,
          onStartBridge: props.onStartBridge,
          onRetry: props.onRetry,
          onOpenSettings: props.onOpenSettings,
        })}
        <ModalFooter>
          <Button variant="secondary" onClick={() => send({ type: 'continue-without-bridge' })}>
            Continue without the Bridge
          </Button>
        </ModalFooter>
      </Modal>
    </>
  );
}
