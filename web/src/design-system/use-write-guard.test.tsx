import { act, renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { useWriteGuard } from './use-write-guard';

/** A write that runs until the test settles it. */
function heldWrite() {
  let settle: (failed: boolean) => void = () => undefined;
  let calls = 0;
  const write = () => {
    calls += 1;
    return new Promise<string>((resolve, reject) => {
      settle = (failed) => (failed ? reject(new Error('refused')) : resolve('written'));
    });
  };
  return { write, settle: (failed = false) => settle(failed), calls: () => calls };
}

interface PressCase {
  name: string;
  /** The keys of two presses made before React draws anything. */
  keys: [string | undefined, string | undefined];
  /** How many writes the two presses start. */
  writes: number;
}

const PRESSES: PressCase[] = [
  { name: 'a double press of one control', keys: [undefined, undefined], writes: 1 },
  { name: 'a double press of one row', keys: ['row-1', 'row-1'], writes: 1 },
  { name: 'presses of two rows', keys: ['row-1', 'row-2'], writes: 2 },
];

describe('the write guard', () => {
  it.each(PRESSES)('starts $writes write(s) for $name', async ({ keys, writes }) => {
    const { result } = renderHook(() => useWriteGuard());
    const held = keys.map(() => heldWrite());
    let answers: Promise<string | undefined>[] = [];
    // Both presses in one task: the second lands before any render could disable the control.
    act(() => {
      answers = keys.map((key, index) => result.current.run(held[index]!.write, key));
    });
    expect(held.reduce((sum, write) => sum + write.calls(), 0)).toBe(writes);
    expect(keys.every((key) => result.current.isBusy(key))).toBe(true);
    await act(async () => held.forEach((write) => write.settle()));
    expect(await Promise.all(answers)).toEqual(
      writes === 1 ? ['written', undefined] : ['written', 'written'],
    );
    expect(result.current.isAnyBusy).toBe(false);
  });

  it.each([
    ['answers', false],
    ['is refused with an error', true],
  ])('takes the next press once a write %s', async (_outcome, failed) => {
    const { result } = renderHook(() => useWriteGuard<'delete'>());
    const first = heldWrite();
    let answer: Promise<string | undefined> = Promise.resolve(undefined);
    act(() => {
      answer = result.current.run(first.write, 'view', 'delete');
    });
    expect(result.current.busyAs('view')).toBe('delete');
    await act(async () => {
      first.settle(failed);
      await answer.catch(() => undefined);
    });
    expect([result.current.isBusy('view'), result.current.busyAs('view')]).toEqual([false, null]);

    const next = heldWrite();
    act(() => void result.current.run(next.write, 'view'));
    expect(next.calls()).toBe(1);
    await act(async () => next.settle());
  });
});
