'use client';

import { useEffect, useRef, useState } from 'react';
import { CoachMark } from './coach-mark';
import {
  EXIT_MS,
  MAX_JOURNEY_STEPS,
  journeyStartStep,
  readJourneyRecord,
  writeJourneyRecord,
  type JourneyStep,
} from './journeys';

export interface JourneyControllerProps {
  persistKey: string;
  steps: readonly JourneyStep[];
  run: boolean;
  forceResume: boolean;
  onComplete?: () => void;
  onSkip?: () => void;
  onStepChange?: (step: number) => void;
}

/** Walks a short sequence of coach marks and remembers how far the user got. */
export function JourneyController({
  persistKey,
  steps: allSteps,
  run,
  forceResume,
  onComplete,
  onSkip,
  onStepChange,
}: JourneyControllerProps) {
  const steps = allSteps.slice(0, MAX_JOURNEY_STEPS);
  const stepCount = steps.length;
  const [current, setCurrent] = useState<number | null>(null);
  const hideTimer = useRef<number | undefined>(undefined);

  useEffect(() => {
    window.clearTimeout(hideTimer.current);
    const start =
      run || forceResume ? journeyStartStep(readJourneyRecord(persistKey), stepCount, forceResume) : null;
    // The journey record lives in storage, outside React.
    // eslint-disable-next-line react-hooks/set-state-in-effect
    setCurrent(start);
  }, [run, forceResume, persistKey, stepCount]);

  useEffect(() => () => window.clearTimeout(hideTimer.current), []);

  const hideSoon = () => {
    window.clearTimeout(hideTimer.current);
    hideTimer.current = window.setTimeout(() => setCurrent(null), EXIT_MS);
  };

  if (current === null) return null;
  const step = steps[current];
  if (!step) return null;
  const isLast = current === stepCount - 1;

  const next = () => {
    const nextIndex = current + 1;
    if (nextIndex >= stepCount) {
      writeJourneyRecord(persistKey, { status: 'completed', step: stepCount });
      onComplete?.();
      hideSoon();
      return;
    }
    writeJourneyRecord(persistKey, { status: 'in-progress', step: nextIndex });
    setCurrent(nextIndex);
    onStepChange?.(nextIndex);
  };

  const skip = () => {
    writeJourneyRecord(persistKey, { status: 'dismissed', step: current });
    onSkip?.();
    hideSoon();
  };

  return (
    <CoachMark
      key={current}
      anchor={step.anchor}
      title={step.title}
      body={step.body}
      step={{ index: current + 1, total: stepCount }}
      nextLabel={step.buttonLabel ?? (isLast ? 'Done' : 'Next')}
      onNext={next}
      onDismiss={skip}
    />
  );
}
