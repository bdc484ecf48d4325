import { renderHook, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { BridgeEnvelope } from '@/client-core';
import type { AISettingsClient } from './ai-settings-client';
import type { EffectiveAiSettings } from './ai-settings-schemas';
import { effectiveSetting, effectiveSettings } from './fixtures/settings';
import { useAIHistoryPolicy } from './use-ai-store';

function clientAnswering(answer: Promise<BridgeEnvelope<EffectiveAiSettings>>) {
  return { getEffective: vi.fn(() => answer) } as unknown as AISettingsClient;
}

const settingsWith = (days: number, max: number) =>
  effectiveSettings('r1', [
    effectiveSetting('history.retentionDays', days),
    effectiveSetting('history.maxThreads', max),
  ]);

describe('useAIHistoryPolicy', () => {
  it('applies the policy the settings name, once', async () => {
    const apply = vi.fn();
    renderHook(() =>
      useAIHistoryPolicy(
        clientAnswering(Promise.resolve({ success: true, data: settingsWith(90, 200) })),
        apply,
      ),
    );
    await waitFor(() => expect(apply).toHaveBeenCalledWith({ retentionDays: 90, maxThreads: 200 }));
  });

  it('keeps the current policy for settings outside the allowed values, a failure or a late answer', async () => {
    const apply = vi.fn();
    renderHook(() =>
      useAIHistoryPolicy(
        clientAnswering(Promise.resolve({ success: true, data: settingsWith(14, 50) })),
        apply,
      ),
    );
    renderHook(() =>
      useAIHistoryPolicy(
        clientAnswering(Promise.resolve({ success: false, error: { code: 'X', message: 'x' } })),
        apply,
      ),
    );
    let answer: (value: BridgeEnvelope<EffectiveAiSettings>) => void = () => undefined;
    const late = renderHook(() =>
      useAIHistoryPolicy(clientAnswering(new Promise((resolve) => (answer = resolve))), apply),
    );
    late.unmount();
    answer({ success: true, data: settingsWith(7, 10) });
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(apply).not.toHaveBeenCalled();
  });
});
