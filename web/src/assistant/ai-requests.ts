import { z } from 'zod';
import { get, getStream, post, postStream, type BridgeEnvelope } from '@/client-core';
import type { ComposedContext } from './ai-context';
import type { AgentStep } from './agent-transcript';
import { agentStepSchema } from './ai-threads';

export interface ChatRequest {
  messages: Array<{ role: string; content: string }>;
  context: ComposedContext;
  posture: 'ask' | 'explain';
}

export interface AgentRequest {
  product: string;
  prompt: string;
  context: ComposedContext;
  planOnly?: true;
  approvedPlan?: string[];
}

const agentRunResultSchema = z
  .object({
    plan: z.array(z.string()).optional(),
    steps: z.array(agentStepSchema),
    status: z.string(),
    finalAnswer: z.string(),
  })
  .passthrough();

const agentRunRecordSchema = z
  .object({
    state: z.string(),
    steps: z.array(agentStepSchema),
    finalAnswer: z.string().optional(),
    error: z.string().optional(),
  })
  .passthrough();

const startedRunSchema = z.object({ runId: z.string().min(1) }).passthrough();

export interface AgentRunResult {
  plan?: string[];
  steps: AgentStep[];
  status: string;
  finalAnswer: string;
}

export interface AgentRunRecord {
  state: string;
  steps: AgentStep[];
  finalAnswer?: string;
  error?: string;
}

/** The Bridge requests the assistant's chat and agent actions make. */
export interface AiRequests {
  chatStream(body: ChatRequest, signal?: AbortSignal): AsyncIterable<unknown>;
  agentStream(body: AgentRequest, signal?: AbortSignal): AsyncIterable<unknown>;
  runAgent(body: AgentRequest): Promise<BridgeEnvelope<AgentRunResult>>;
  startAgentRun(body: AgentRequest): Promise<BridgeEnvelope<{ runId: string }>>;
  getAgentRun(runId: string): Promise<BridgeEnvelope<AgentRunRecord>>;
  resumeAgentRun(runId: string): Promise<BridgeEnvelope<AgentRunRecord>>;
  agentRunStream(runId: string, signal?: AbortSignal): AsyncIterable<unknown>;
}

const runPath = (runId: string) => `/api/ai/agent-runs/${encodeURIComponent(runId)}`;

export const bridgeAiRequests: AiRequests = {
  chatStream: (body, signal) => postStream('/api/ai/chat-stream', body, signal),
  agentStream: (body, signal) => postStream('/api/ai/agent-stream', body, signal),
  runAgent: (body) => post('/api/ai/agent', body, agentRunResultSchema),
  startAgentRun: (body) => post('/api/ai/agent-runs', body, startedRunSchema),
  getAgentRun: (runId) => get(runPath(runId), agentRunRecordSchema),
  resumeAgentRun: (runId) => post(`${runPath(runId)}/resume`, {}, agentRunRecordSchema),
  agentRunStream: (runId, signal) => getStream(`${runPath(runId)}/stream`, signal),
};
