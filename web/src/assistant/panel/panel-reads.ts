'use client';

import { useCallback, useEffect, useState } from 'react';
import { z } from 'zod';
import { get, type BridgeEnvelope } from '@/client-core';

const agentCapabilitySchema = z
  .object({
    capable: z.boolean().optional(),
    degraded: z.boolean().optional(),
    reason: z.string().optional(),
    probeRequired: z.boolean().optional(),
  })
  .passthrough();

const agentModeSchema = z
  .object({
    agentModeAvailable: z.boolean().optional(),
    toolsAllowed: z.boolean().optional(),
    approvalLabel: z.string().optional(),
    reason: z.string().optional(),
  })
  .passthrough();

export const aiConfigSchema = z
  .object({
    activeProvider: z.string().optional(),
    activeIsLocal: z.boolean().optional(),
    cloudEgressAllowed: z.boolean().optional(),
    providers: z
      .record(
        z
          .object({
            model: z.string().optional(),
            hasApiKey: z.boolean().optional(),
            declaredLocus: z.string().optional(),
          })
          .passthrough(),
      )
      .optional(),
    agentCapability: agentCapabilitySchema.optional(),
    agentMode: agentModeSchema.optional(),
  })
  .passthrough();

export const localModelStatusSchema = z
  .object({ ollamaAvailable: z.boolean(), pulledTags: z.array(z.string()) })
  .passthrough();

const playbookStepSchema = z
  .object({
    id: z.string(),
    title: z.string(),
    tool: z.string(),
    effect: z.string(),
    requiresApproval: z.boolean(),
    requiresVerification: z.boolean(),
    checkpoint: z.boolean(),
    optional: z.boolean(),
    engineOnlyDegradation: z.string().optional(),
  })
  .passthrough();

export const guidePlaybookSchema = z
  .object({
    id: z.string(),
    title: z.string(),
    summary: z.string(),
    supportedExecutionBands: z.array(z.string()),
    steps: z.array(playbookStepSchema),
    editablePlan: z.array(z.string()).optional(),
  })
  .passthrough();

export const guidePlaybooksSchema = z.object({ playbooks: z.array(guidePlaybookSchema) }).passthrough();

export type AiConfig = z.infer<typeof aiConfigSchema>;
export type AgentCapability = z.infer<typeof agentCapabilitySchema>;
export type AgentModeState = z.infer<typeof agentModeSchema>;
export type GuidePlaybook = z.infer<typeof guidePlaybookSchema>;
export type GuidePlaybookStep = z.infer<typeof playbookStepSchema>;

export const readAiConfig = () => get('/api/ai/config?product=Norv', aiConfigSchema);
export const readLocalModelStatus = () => get('/api/ai/models/status', localModelStatusSchema);
export const readGuidePlaybooks = () => get('/api/ai/playbooks?product=norv', guidePlaybooksSchema);

/** A read made once when the panel mounts: pending, then its answer or its failure. */
export type PanelRead<T> =
  { state: 'pending' } | { state: 'ok'; data: T } | { state: 'failed'; error: string };

export function useMountRead<T>(read: () => Promise<BridgeEnvelope<T>>): PanelRead<T> {
  return useRetryableMountRead(read)[0];
}

/** A read made when the panel mounts, with a way to make it again after it failed. */
export function useRetryableMountRead<T>(read: () => Promise<BridgeEnvelope<T>>): [PanelRead<T>, () => void] {
  const [result, setResult] = useState<PanelRead<T>>({ state: 'pending' });
  // Each retry takes the next number, so the read runs again with the same function.
  const [attempt, setAttempt] = useState(0);
  useEffect(() => {
    let isMounted = true;
    read()
      .then((envelope) => {
        if (!isMounted) return;
        setResult(
          envelope.success && envelope.data !== undefined
            ? { state: 'ok', data: envelope.data }
            : { state: 'failed', error: envelope.error?.message ?? 'The Bridge did not answer.' },
        );
      })
      .catch(() => isMounted && setResult({ state: 'failed', error: 'The Bridge did not answer.' }));
    return () => {
      isMounted = false;
    };
  }, [read, attempt]);
  const retry = useCallback(() => {
    setResult({ state: 'pending' });
    setAttempt((count) => count + 1);
  }, []);
  return [result, retry];
}

export type LocalModelStatus = z.infer<typeof localModelStatusSchema>;

/** What the local-model status hook gives: whether a model can answer, the read itself, and a way to read again. */
export interface LocalModelStatusRead {
  available: boolean;
  status: PanelRead<LocalModelStatus>;
  retry: () => void;
}

/**
 * Builds the hook that reads once per mount whether an on-device model can answer; false until
 * it says so. The read itself is given too, so a failed read is not taken for "no model".
 */
export function createUseLocalModelStatus(
  read: () => Promise<BridgeEnvelope<z.input<typeof localModelStatusSchema>>>,
): () => LocalModelStatusRead {
  return function useLocalModelStatus() {
    const [status, retry] = useRetryableMountRead<LocalModelStatus>(read);
    return {
      available: status.state === 'ok' && status.data.ollamaAvailable && status.data.pulledTags.length > 0,
      status,
      retry,
    };
  };
}

export const useLocalModelStatus = createUseLocalModelStatus(readLocalModelStatus);
