import { clsx, type ClassValue } from 'clsx';
import { extendTailwindMerge } from 'tailwind-merge';

// The desktop type scale counts as font sizes, so `text-desktop-sm` does not cancel
// a colour such as `text-text-primary`; the named gradients count as background images.
const twMerge = extendTailwindMerge({
  extend: {
    classGroups: {
      'font-size': [{ 'text-desktop': ['xs', 'sm', 'base', 'lg', 'xl', '2xl'] }],
      'bg-image': ['cv-gradient-wing', 'cv-gradient-wing-hover', 'cv-gradient-cta', 'cv-gradient-success'],
    },
  },
});

export function cn(...inputs: ClassValue[]): string {
  return twMerge(clsx(inputs));
}
