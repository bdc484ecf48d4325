import { describe, expect, it } from 'vitest';
import { chordIdentity, chordMatches, parseChord, pickChord, type ChordScope, type KeyPress } from './chord';

const press = (key: string, held: string = ''): KeyPress => ({
  key,
  ctrlKey: held.includes('ctrl'),
  metaKey: held.includes('meta'),
  altKey: held.includes('alt'),
  shiftKey: held.includes('shift'),
});

describe('parseChord', () => {
  it.each([
    ['mod+shift+a', { mod: true, ctrl: false, alt: false, shift: true, key: 'a' }],
    [' Ctrl + Alt + B ', { mod: false, ctrl: true, alt: true, shift: false, key: 'b' }],
    ['⌘+⇧+K', { mod: true, ctrl: false, alt: false, shift: true, key: 'k' }],
    ['control+option+x', { mod: false, ctrl: true, alt: true, shift: false, key: 'x' }],
    ['command+/', { mod: true, ctrl: false, alt: false, shift: false, key: '/' }],
    ['a+b', { mod: false, ctrl: false, alt: false, shift: false, key: 'b' }],
    ['shift', { mod: false, ctrl: false, alt: false, shift: true, key: null }],
  ])('reads %j', (text, expected) => {
    expect(parseChord(text)).toEqual(expected);
  });
});

describe('chordIdentity', () => {
  it('puts modifiers in a fixed order, so spellings of one chord clash', () => {
    expect(chordIdentity('global', 'shift+mod+A')).toBe('global:mod+shift:a');
    expect(chordIdentity('global', 'cmd+shift+a')).toBe(chordIdentity('global', 'shift+mod+a'));
    expect(chordIdentity('surface', 'mod+a')).not.toBe(chordIdentity('global', 'mod+a'));
  });
});

describe('chordMatches', () => {
  it.each([
    ['mod+shift+a', press('A', 'ctrl shift'), true],
    ['mod+shift+a', press('a', 'meta shift'), true],
    ['mod+shift+a', press('a', 'ctrl'), false],
    ['mod+/', press('/', 'ctrl meta'), true],
    ['ctrl+b', press('b', 'ctrl'), true],
    ['ctrl+b', press('b', 'ctrl meta'), false],
    ['ctrl+b', press('b', 'meta'), false],
    ['ctrl+b', press('b', 'ctrl alt'), false],
    ['ctrl+alt+b', press('b', 'ctrl alt'), true],
    ['a', press('a', 'ctrl'), false],
    ['a', press('a', 'meta'), false],
    ['a', press('a'), true],
    ['a', press('a', 'shift'), false],
    ['shift', press('Shift', 'shift'), false],
  ])('%s against %j is %s', (chord, keyPress, expected) => {
    expect(chordMatches(chord, keyPress)).toBe(expected);
  });
});

describe('pickChord', () => {
  const record = (chord: string, scope: ChordScope, label: string) => ({ chord, scope, label });

  it('lets a surface chord shadow global ones on the same key', () => {
    const records = [record('mod+shift+a', 'global', 'global'), record('mod+shift+a', 'surface', 'surface')];
    expect(pickChord(records, press('a', 'ctrl shift'))?.label).toBe('surface');
  });

  it('prefers a chord naming ctrl while Ctrl is held, else the earliest', () => {
    const records = [record('mod+b', 'global', 'mod'), record('ctrl+b', 'global', 'ctrl')];
    expect(pickChord(records, press('b', 'ctrl'))?.label).toBe('ctrl');
    expect(pickChord(records, press('b', 'meta'))?.label).toBe('mod');
  });

  it('matches nothing for Ctrl+A when only mod+shift+a and a plain key are bound', () => {
    const records = [record('mod+shift+a', 'surface', 'ack'), record('a', 'global', 'plain')];
    expect(pickChord(records, press('a', 'ctrl'))).toBeUndefined();
  });
});
