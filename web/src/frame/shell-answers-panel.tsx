'use client';

import { useEffect, useState } from 'react';
import { shellCall, type ShellResult } from '@/client-core';

const STARTUP_COMMANDS = [
  'get_bridge_connection',
  'get_bridge_status',
  'get_health_state',
  'get_norv_status',
];

type Answers = Record<string, ShellResult | undefined>;

function describe(result: ShellResult | undefined): string {
  if (!result) return 'waiting…';
  if (result.ok) return JSON.stringify(result.value);
  return `error: ${result.error.message}`;
}

/** Shows what the native shell answers to its status commands. */
export function ShellAnswersPanel() {
  const [answers, setAnswers] = useState<Answers>({});
  const [pauseAnswer, setPauseAnswer] = useState<ShellResult | undefined>(undefined);
  const [isToggling, setIsToggling] = useState(false);

  useEffect(() => {
    let isMounted = true;
    void Promise.all(
      STARTUP_COMMANDS.map(async (command) => {
        const result = await shellCall(command);
        if (isMounted) setAnswers((previous) => ({ ...previous, [command]: result }));
      }),
    ).then(() => {
      // End-to-end tests wait for this flag before they read the answers.
      if (isMounted) document.body.dataset.ready = 'true';
    });
    return () => {
      isMounted = false;
    };
  }, []);

  const handleTogglePause = async () => {
    setIsToggling(true);
    setPauseAnswer(await shellCall('toggle_pause'));
    setIsToggling(false);
  };

  return (
    <main className="mx-auto flex max-w-3xl flex-col gap-4 p-8 font-sans">
      <h1 className="text-xl font-semibold">Norv</h1>
      <dl className="grid grid-cols-[max-content_1fr] gap-x-6 gap-y-2 text-sm">
        {STARTUP_COMMANDS.map((command) => (
          <div key={command} className="contents">
            <dt className="font-mono text-neutral-400">{command}</dt>
            <dd data-testid={`answer-${command}`} className="font-mono break-all">
              {describe(answers[command])}
            </dd>
          </div>
        ))}
      </dl>
      <div className="flex items-center gap-4">
        <button
          type="button"
          onClick={() => void handleTogglePause()}
          disabled={isToggling}
          className="rounded border border-neutral-600 px-3 py-1 text-sm"
        >
          Toggle pause
        </button>
        <output data-testid="answer-toggle_pause" className="font-mono text-sm">
          {pauseAnswer ? describe(pauseAnswer) : ''}
        </output>
      </div>
    </main>
  );
}
