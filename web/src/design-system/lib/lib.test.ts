import { afterEach, describe, expect, it, vi } from 'vitest';
import { cn } from './cn';
import { formatShortcutForPlatform, isApplePlatform } from './shortcut';

describe('formatShortcutForPlatform', () => {
  it.each([
    ['⌘K', false, 'Ctrl K'],
    ['mod+D', true, '⌘ D'],
    ['mod+shift+a', false, 'Ctrl Shift A'],
    ['mod+shift+d', true, '⌘ ⇧ D'],
    ['⌘⇧P', false, 'Ctrl Shift P'],
    ['ctrl+alt+Delete', false, 'Ctrl Alt Delete'],
    ['control option x', true, '⌃ ⌥ X'],
    ['Command+Enter', true, '⌘ Enter'],
    ['⌘', false, 'Ctrl'],
  ])('%s on apple=%s reads %s', (shortcut, apple, expected) => {
    expect(formatShortcutForPlatform(shortcut, apple)).toBe(expected);
  });
});

describe('isApplePlatform', () => {
  afterEach(() => vi.unstubAllGlobals());

  it.each([
    ['MacIntel', true],
    ['iPhone', true],
    ['Win32', false],
    ['Linux x86_64', false],
  ])('platform %s gives %s', (platform, expected) => {
    vi.stubGlobal('navigator', { platform });
    expect(isApplePlatform()).toBe(expected);
  });

  it('prefers the user-agent data over the legacy platform text', () => {
    vi.stubGlobal('navigator', { platform: 'Win32', userAgentData: { platform: 'macOS' } });
    expect(isApplePlatform()).toBe(true);
  });
});

describe('cn', () => {
  it('keeps a desktop text size beside a text colour, and lets a later size win', () => {
    expect(cn('text-desktop-sm text-text-primary')).toBe('text-desktop-sm text-text-primary');
    expect(cn('text-desktop-sm', 'text-desktop-lg')).toBe('text-desktop-lg');
  });

  it('treats the named gradients as background images', () => {
    expect(cn('cv-gradient-wing', 'cv-gradient-cta')).toBe('cv-gradient-cta');
    expect(cn('bg-surface-panel', 'cv-gradient-wing')).toBe('bg-surface-panel cv-gradient-wing');
  });

  it('drops falsy values and resolves ordinary conflicts', () => {
    expect(cn('px-2', false, undefined, 'px-4')).toBe('px-4');
  });
});
