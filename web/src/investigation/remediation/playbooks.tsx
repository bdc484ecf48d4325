'use client';

import { BookOpen } from 'lucide-react';
import { useState } from 'react';
import { savePlaybook, useNorvStore, type Playbook } from '@/client-core';
import { Badge, Checkbox, Input, Select, SelectItem, useWriteGuard, displayText } from '@/design-system';

/** TTL minutes from the hours entry: 60 × the whole number it starts with, never below 60. */
export function ttlMinutesFromEntry(entry: string): number {
  const match = /^\s*(\d+)/.exec(entry);
  const hours = match ? Number(match[1]) : 0;
  return hours >= 1 ? hours * 60 : 60;
}

function PlaybookCard({ playbook }: { playbook: Playbook }) {
  const updatePlaybook = useNorvStore((state) => state.updatePlaybook);
  const [ttlEntry, setTtlEntry] = useState(String(Math.round(playbook.defaultTtlMinutes / 60)));
  const [refusal, setRefusal] = useState<string | null>(null);
  // Each change is built from the playbook as shown, so a second toggle while a save runs
  // would send the same change again.
  const writes = useWriteGuard();

  const save = async (changed: Playbook) => {
    setRefusal(null);
    const envelope = await savePlaybook(changed);
    if (envelope.success) updatePlaybook(changed);
    else setRefusal(`Not saved: ${envelope.error?.message || 'the Bridge refused the change.'}`);
  };
  const saveOnce = (changed: Playbook) => writes.run(() => save(changed));

  return (
    <article
      aria-label={displayText(playbook.interfaceName)}
      className="rounded-surface border border-shell-border bg-surface-panel p-desktop-md text-desktop-sm"
    >
      <header className="flex items-center gap-2">
        <h3 className="cv-text-title">{displayText(playbook.interfaceName)}</h3>
        <Badge variant={playbook.selfHealEnabled ? 'info' : 'warning'}>
          {playbook.selfHealEnabled ? 'Active' : 'Paused'}
        </Badge>
      </header>
      <div className="mt-3 grid gap-3 md:grid-cols-2">
        <Checkbox
          label="Remediation"
          checked={playbook.selfHealEnabled}
          disabled={writes.isBusy()}
          onCheckedChange={() => void saveOnce({ ...playbook, selfHealEnabled: !playbook.selfHealEnabled })}
        />
        <label className="flex flex-col gap-1">
          <span className="text-desktop-xs text-text-secondary">Approval Mode</span>
          <Select
            ariaLabel="Approval Mode"
            size="sm"
            value={playbook.approvalMode}
            disabled={writes.isBusy()}
            onValueChange={(value) =>
              void saveOnce({ ...playbook, approvalMode: value as Playbook['approvalMode'] })
            }
          >
            <SelectItem value="one_click">1-Click Approval</SelectItem>
            <SelectItem value="manual">Manual Only</SelectItem>
          </Select>
        </label>
        <label className="flex flex-col gap-1">
          <span className="text-desktop-xs text-text-secondary">Default TTL (hours)</span>
          <Input
            inputSize="sm"
            type="number"
            min={1}
            aria-label="Default TTL (hours)"
            value={ttlEntry}
            onChange={(event) => {
              setTtlEntry(event.target.value);
              void save({ ...playbook, defaultTtlMinutes: ttlMinutesFromEntry(event.target.value) });
            }}
          />
        </label>
        <div className="flex flex-col gap-1">
          <span className="text-desktop-xs text-text-secondary">Max Concurrent Rules</span>
          <span>{playbook.maxConcurrentRules}</span>
        </div>
      </div>
      {playbook.escalationChain.length > 0 && (
        <div className="mt-3">
          <span className="text-desktop-xs text-text-secondary">Escalation Chain</span>
          <div className="mt-1 flex flex-wrap gap-1">
            {playbook.escalationChain.map((entry) => (
              <Badge key={entry} size="sm" variant="neutral">
                {entry}
              </Badge>
            ))}
          </div>
        </div>
      )}
      {refusal && (
        <p role="alert" className="mt-2 text-desktop-xs text-status-warning">
          {refusal}
        </p>
      )}
    </article>
  );
}

export function PlaybookEditorScreen() {
  const playbooks = useNorvStore((state) => state.playbooks);
  return (
    <div className="flex h-full flex-col gap-4 overflow-auto p-desktop-md">
      <h1 className="cv-text-title flex items-center gap-2">
        <BookOpen aria-hidden size={18} className="text-accent-current" />
        Playbook Editor
      </h1>
      {playbooks.length === 0 ? (
        <p className="text-desktop-sm text-text-secondary">No playbooks configured.</p>
      ) : (
        playbooks.map((playbook) => <PlaybookCard key={playbook.id} playbook={playbook} />)
      )}
    </div>
  );
}
