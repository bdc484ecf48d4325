'use client';

import { useCallback, useEffect, useRef, useState } from 'react';
import {
  generateReportNow,
  getReportSchedules,
  saveReportSchedule,
  type ReportSchedule,
} from '@/client-core';
import { useWriteGuard } from '@/design-system';
import { scheduleBody, type ScheduleForm } from './report-model';

export interface ActionOutcome {
  isOk: boolean;
  message: string;
}

export function useReportSchedules() {
  const [schedules, setSchedules] = useState<ReportSchedule[]>([]);
  const [isFirstLoad, setIsFirstLoad] = useState(true);
  // One create and one generation at a time; the generation names its schedule.
  const { run: writeOnce, isBusy, busyAs } = useWriteGuard();
  const [generateOutcome, setGenerateOutcome] = useState<ActionOutcome | null>(null);
  const isMounted = useRef(true);

  const load = useCallback(async () => {
    const answer = await getReportSchedules();
    if (!isMounted.current) return;
    if (answer.success && answer.data) setSchedules(answer.data);
    setIsFirstLoad(false);
  }, []);

  useEffect(() => {
    isMounted.current = true;
    // eslint-disable-next-line react-hooks/set-state-in-effect
    void load();
    return () => {
      isMounted.current = false;
    };
  }, [load]);

  /** Creates one schedule; answers undefined for a press while a create runs. */
  const create = useCallback(
    (form: ScheduleForm): Promise<ActionOutcome | undefined> =>
      writeOnce(async () => {
        const answer = await saveReportSchedule(scheduleBody(form));
        void load();
        if (answer.success) return { isOk: true, message: `Schedule “${form.name}” was created.` };
        return { isOk: false, message: answer.error?.message || 'The schedule could not be created.' };
      }, 'create'),
    [load, writeOnce],
  );

  const generate = useCallback(
    (scheduleId: string) =>
      writeOnce(
        async () => {
          setGenerateOutcome(null);
          const answer = await generateReportNow(scheduleId);
          if (!isMounted.current) return;
          setGenerateOutcome(
            answer.success
              ? { isOk: true, message: 'The report was queued.' }
              : { isOk: false, message: answer.error?.message || 'The report could not be generated.' },
          );
          void load();
        },
        'generate',
        scheduleId,
      ),
    [load, writeOnce],
  );

  return {
    schedules,
    isFirstLoad,
    create,
    isCreating: isBusy('create'),
    generate,
    generatingId: busyAs('generate'),
    generateOutcome,
  };
}
