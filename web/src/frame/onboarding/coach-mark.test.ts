import { describe, expect, it } from 'vitest';
import { placeCoachMark } from './coach-mark';

const box = (top: number, bottom: number, left = 40) => ({ top, bottom, left }) as DOMRect;

describe('placeCoachMark', () => {
  it.each([
    [box(100, 130), { top: 138, left: 40, isAbove: false }],
    [box(700, 720), { top: 728, left: 40, isAbove: false }],
    [box(720, 750), { top: 712, left: 40, isAbove: true }],
    [box(780, 790), { top: 772, left: 40, isAbove: true }],
  ])('places the card for an anchor at %j in an 800-pixel window', (anchor, expected) => {
    expect(placeCoachMark(anchor, 800)).toEqual(expected);
  });
});
