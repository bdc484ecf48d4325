'use client';

import { Settings } from 'lucide-react';
import { initialsOf } from './frame-model';
import {
  SimpleDropdown,
  SimpleDropdownHeading,
  SimpleDropdownItem,
  SimpleDropdownSeparator,
} from './simple-dropdown';

export interface UserInfo {
  name?: string;
  email?: string;
  avatarUrl?: string;
}

const TRIGGER =
  'flex size-7 items-center justify-center rounded-data text-text-secondary hover:bg-surface-elevated hover:text-text-primary focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none';

export function SettingsMenu({
  user,
  onOpenSettings,
  onOpenHelp,
}: {
  user?: UserInfo;
  onOpenSettings?: () => void;
  onOpenHelp?: () => void;
}) {
  return (
    <SimpleDropdown
      label="Settings menu"
      title="Settings"
      triggerClassName={TRIGGER}
      trigger={<Settings aria-hidden size={16} />}
    >
      <SimpleDropdownItem onSelect={onOpenSettings}>Settings</SimpleDropdownItem>
      <SimpleDropdownSeparator />
      <SimpleDropdownHeading>Active profile</SimpleDropdownHeading>
      <SimpleDropdownItem disabled>{user?.name || 'Default profile'}</SimpleDropdownItem>
      <SimpleDropdownSeparator />
      <SimpleDropdownItem disabled>Theme</SimpleDropdownItem>
      <SimpleDropdownItem onSelect={onOpenHelp} disabled={!onOpenHelp}>
        Help
      </SimpleDropdownItem>
      <SimpleDropdownItem disabled>About</SimpleDropdownItem>
    </SimpleDropdown>
  );
}

export function ProfileMenu({ user, onSignOut }: { user?: UserInfo; onSignOut?: () => void }) {
  const title = user?.name || user?.email || 'Account';
  return (
    <SimpleDropdown
      label="Profile menu"
      title={title}
      triggerClassName="flex size-7 items-center justify-center overflow-hidden rounded-full bg-surface-elevated text-desktop-xs font-semibold text-text-primary focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none"
      trigger={
        user?.avatarUrl ? (
          // eslint-disable-next-line @next/next/no-img-element -- an avatar address from the session, not a build asset
          <img src={user.avatarUrl} alt="" className="size-full object-cover" />
        ) : (
          <span aria-hidden>{initialsOf(user?.name, user?.email)}</span>
        )
      }
    >
      <div role="presentation" className="px-3 py-1.5">
        <div className="font-medium">{user?.name || 'Signed in'}</div>
        {user?.email && <div className="text-desktop-xs text-text-secondary">{user.email}</div>}
      </div>
      <SimpleDropdownSeparator />
      <SimpleDropdownItem disabled>Account</SimpleDropdownItem>
      {onSignOut && <SimpleDropdownItem onSelect={onSignOut}>Sign out</SimpleDropdownItem>}
    </SimpleDropdown>
  );
}
