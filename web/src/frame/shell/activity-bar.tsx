'use client';

import { Fragment } from 'react';
import { Tooltip, cn, type ProductAccent } from '@/design-system';
import {
  ACTIVITY_BAR_EXPANDED_WIDTH,
  ACTIVITY_BAR_WIDTH,
  isRouteActive,
  type ActivityItem,
  type ActivitySection,
} from './frame-model';

export interface ActivityBarProps {
  sections: readonly ActivitySection[];
  pathname: string;
  isExpanded: boolean;
  onSelect: (href: string) => void;
  accent?: ProductAccent;
}

// Tooltips are drawn on the document body, outside the frame's accent, so they name it.
const TOOLTIP_ACCENT: Record<ProductAccent, string> = {
  cyan: 'border-accent-cyan bg-accent-cyan',
  mint: 'border-accent-mint bg-accent-mint',
  violet: 'border-accent-violet bg-accent-violet',
  citron: 'border-accent-citron bg-accent-citron',
  slate: 'border-accent-slate bg-accent-slate',
};

const ITEM_FOCUS = 'focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none';

function ActiveMarker() {
  return <span aria-hidden className="absolute top-1 bottom-1 left-0 w-0.5 rounded-r bg-accent-current" />;
}

function CollapsedItem({
  item,
  isActive,
  onSelect,
  accent,
}: {
  item: ActivityItem;
  isActive: boolean;
  onSelect: () => void;
  accent?: ProductAccent;
}) {
  const Glyph = item.icon;
  return (
    <Tooltip
      content={item.label}
      placement="right"
      delay={0}
      contentClassName={cn(
        'text-text-inverse',
        accent ? TOOLTIP_ACCENT[accent] : 'border-accent-current bg-accent-current',
      )}
    >
      <button
        type="button"
        aria-label={item.label}
        aria-pressed={isActive}
        onClick={onSelect}
        className={cn(
          'relative mx-auto flex size-10 items-center justify-center rounded-data',
          isActive
            ? 'text-text-primary'
            : 'text-text-secondary hover:bg-surface-elevated hover:text-text-primary',
          ITEM_FOCUS,
        )}
      >
        {isActive && <ActiveMarker />}
        <Glyph aria-hidden size={22} />
      </button>
    </Tooltip>
  );
}

function ExpandedItem({
  item,
  isActive,
  onSelect,
}: {
  item: ActivityItem;
  isActive: boolean;
  onSelect: () => void;
}) {
  const Glyph = item.icon;
  return (
    <button
      type="button"
      aria-pressed={isActive}
      onClick={onSelect}
      className={cn(
        'relative flex h-9 w-full items-center gap-2 rounded-data px-3 text-left text-[14px]',
        isActive
          ? 'bg-surface-elevated text-text-primary'
          : 'text-text-secondary hover:bg-surface-elevated hover:text-text-primary',
        ITEM_FOCUS,
      )}
    >
      {isActive && <ActiveMarker />}
      <Glyph aria-hidden size={16} className="shrink-0" />
      <span className="truncate">{item.label}</span>
    </button>
  );
}

/** Navigation along the left edge, by sections; icons only when collapsed. */
export function ActivityBar({ sections, pathname, isExpanded, onSelect, accent }: ActivityBarProps) {
  return (
    <nav
      aria-label="Activity bar"
      style={{ width: isExpanded ? ACTIVITY_BAR_EXPANDED_WIDTH : ACTIVITY_BAR_WIDTH }}
      className="scrollbar-none flex h-full shrink-0 flex-col gap-1 overflow-y-auto border-r border-border-subtle bg-surface-panel py-2"
    >
      {sections.map((section, index) => {
        const hasActive = section.items.some((item) => isRouteActive(pathname, item.href));
        return (
          <Fragment key={section.id}>
            {!isExpanded && index > 0 && <span aria-hidden className="mx-3 my-1 h-px bg-accent-current/40" />}
            <ul aria-label={section.label} className={cn('flex flex-col gap-1', isExpanded && 'px-2 pb-2')}>
              {isExpanded && (
                <li
                  aria-hidden
                  className={cn(
                    'px-3 pt-2 pb-1 text-desktop-xs font-semibold tracking-wide uppercase',
                    hasActive ? 'text-text-primary' : 'text-text-secondary',
                  )}
                >
                  {section.label}
                </li>
              )}
              {section.items.map((item) => {
                const isActive = isRouteActive(pathname, item.href);
                const select = () => onSelect(item.href);
                return (
                  <li key={item.id}>
                    {isExpanded ? (
                      <ExpandedItem item={item} isActive={isActive} onSelect={select} />
                    ) : (
                      <CollapsedItem item={item} isActive={isActive} onSelect={select} accent={accent} />
                    )}
                  </li>
                );
              })}
            </ul>
          </Fragment>
        );
      })}
    </nav>
  );
}
