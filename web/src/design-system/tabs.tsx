'use client';

import * as TabsPrimitive from '@radix-ui/react-tabs';
import type { ReactNode } from 'react';
import { cn } from './lib/cn';

export interface TabItem {
  id: string;
  label: string;
  icon?: ReactNode;
  content: ReactNode;
}

export interface TabsProps {
  tabs: readonly TabItem[];
  value: string;
  onValueChange: (id: string) => void;
  /** The accessible name of the tab list. */
  label: string;
  className?: string;
  listClassName?: string;
}

/**
 * A row of tabs over one panel. Arrow keys move between tabs and select them,
 * Home and End go to the first and last; only the active panel is mounted.
 */
export function Tabs({ tabs, value, onValueChange, label, className, listClassName }: TabsProps) {
  return (
    <TabsPrimitive.Root
      data-slot="tabs"
      value={value}
      onValueChange={onValueChange}
      activationMode="automatic"
      className={cn('flex min-h-0 flex-col', className)}
    >
      <TabsPrimitive.List
        aria-label={label}
        className={cn('flex shrink-0 gap-1 overflow-x-auto border-b border-border-subtle', listClassName)}
      >
        {tabs.map((tab) => (
          <TabsPrimitive.Trigger
            key={tab.id}
            value={tab.id}
            data-slot="tab"
            className={cn(
              'inline-flex items-center gap-1.5 border-b-2 border-transparent px-3 py-2 text-desktop-sm whitespace-nowrap text-text-secondary',
              'hover:text-text-primary focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none',
              'data-[state=active]:border-accent-current data-[state=active]:font-medium data-[state=active]:text-text-primary',
            )}
          >
            {tab.icon}
            {tab.label}
          </TabsPrimitive.Trigger>
        ))}
      </TabsPrimitive.List>
      {tabs.map((tab) => (
        <TabsPrimitive.Content
          key={tab.id}
          value={tab.id}
          data-slot="tab-panel"
          className="min-h-0 flex-1 pt-4 focus-visible:outline-none"
        >
          {tab.content}
        </TabsPrimitive.Content>
      ))}
    </TabsPrimitive.Root>
  );
}
