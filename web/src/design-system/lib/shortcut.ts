const MODIFIER_GLYPHS = '⌘⌥⇧⌃';

interface NavigatorWithUserAgentData extends Navigator {
  userAgentData?: { platform?: string };
}

/** True when the web view runs on an Apple platform. */
export function isApplePlatform(): boolean {
  if (typeof navigator === 'undefined') return false;
  const nav = navigator as NavigatorWithUserAgentData;
  const platform = nav.userAgentData?.platform || nav.platform || '';
  return /mac|iphone|ipad|ipod/i.test(platform);
}

function splitParts(shortcut: string): string[] {
  const parts: string[] = [];
  for (const raw of shortcut.split(/[\s+]+/)) {
    if (!raw) continue;
    let rest = raw;
    // "⌘K" reads as the glyph and the key.
    while (rest.length > 1 && MODIFIER_GLYPHS.includes(rest[0] ?? '')) {
      parts.push(rest[0] ?? '');
      rest = rest.slice(1);
    }
    parts.push(rest);
  }
  return parts;
}

function mapPart(part: string, isApple: boolean): string {
  switch (part.toLowerCase()) {
    case 'mod':
    case 'cmd':
    case 'command':
    case '⌘':
      return isApple ? '⌘' : 'Ctrl';
    case 'ctrl':
    case 'control':
    case '⌃':
      return isApple ? '⌃' : 'Ctrl';
    case 'alt':
    case 'option':
    case '⌥':
      return isApple ? '⌥' : 'Alt';
    case 'shift':
    case '⇧':
      return isApple ? '⇧' : 'Shift';
    default:
      return part.length === 1 ? part.toUpperCase() : part;
  }
}

/** Formats a chord such as "mod+shift+a" for the platform: "Ctrl Shift A" off Apple. */
export function formatShortcutForPlatform(shortcut: string, isApple: boolean): string {
  return splitParts(shortcut)
    .map((part) => mapPart(part, isApple))
    .join(' ');
}
