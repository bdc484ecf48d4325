'use client';

import { useCallback, useEffect, useRef, useState } from 'react';
import {
  generateReportNow,
  getReportSchedules,
  saveReportSchedule,
  type ReportSchedule,
} from '@/client-core';
import { scheduleBody, type ScheduleForm } from './report-model';

export interface ActionOutcome {
  isOk: boolean;
  message: string;
}

export function useReportSchedules() {
  const [schedules, setSchedules] = useState<ReportSchedule[]>([]);
  const [isFirstLoad, setIsFirstLoad] = useState(true);
  const [generatingId, setGeneratingId] = useState<string | null>(null);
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

  const create = useCallback(
    async (form: ScheduleForm): Promise<ActionOutcome> => {
      const answer = await saveReportSchedule(scheduleBody(form));
      void load();
      if (answer.success) return { isOk: true, message: `Schedule “${form.name}” was created.` };
      return { isOk: false, message: answer.error?.message || 'The schedule could not be created.' };
    },
    [load],
  );

  const generate = useCallback(
    async (scheduleId: string) => {
      setGeneratingId(scheduleId);
      setGenerateOutcome(null);
      const answer = await generateReportNow(scheduleId);
      if (!isMounted.current) return;
      setGeneratingId(null);
      setGenerateOutcome(
        answer.success
          ? { isOk: true, message: 'The report was queued.' }
          : { isOk: false, message: answer.error?.message || 'The report could not be generated.' },
      );
      void load();
    },
    [load],
  );

  return { schedules, isFirstLoad, create, generate, generatingId, generateOutcome };
}
