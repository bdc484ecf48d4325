'use client';

import { useCallback, useMemo, useState, type ReactNode } from 'react';
import {
  getAlertHistory,
  getAllowlistedLeaves,
  getCodeDistribution,
  getDiurnalProfile,
  getDriftTimeline,
  getInterfaceGroups,
  getMessageMix,
  getThroughput,
  useBridgeCall,
} from '@/client-core';
import { Button, displayText, SearchSelect, Select, SelectItem } from '@/design-system';
import { ALL, effectiveLeaf, interfaceChoices, WINDOWS, type NetworkWindow } from './network-model';
import { NetworkSection, PromptSection } from './network-section';
import { CodeDistributionBody, DriftBody, LeafSelect, MessageMixBody } from './pattern-bodies';
import {
  ALERTS,
  CODE_DISTRIBUTION,
  CODES_PICK,
  DIURNAL,
  DRIFT,
  DRIFT_PICK,
  MESSAGE_MIX,
  PICK_PAIR,
  THROUGHPUT,
} from './section-definitions';
import { AlertHistoryBody, DiurnalBody, ThroughputBody } from './traffic-bodies';

const GROUP_NOUN = { one: 'group', many: 'groups' };
const INTERFACE_NOUN = { one: 'interface', many: 'interfaces' };

function Control({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex flex-col gap-1">
      <span className="text-desktop-xs font-medium text-text-secondary">{label}</span>
      {children}
    </div>
  );
}

function PairSections(props: {
  interfaceId: string;
  messageType: string;
  timeWindow: NetworkWindow;
  leaves: string[] | null;
  /** Why the allowlisted leaves could not be read, with a way to read them again. */
  leavesFailure?: { reason: string; onRetry: () => void };
  selectedLeaf: string | null;
  onLeaf: (leaf: string) => void;
}) {
  const leaf = effectiveLeaf(props.leaves, props.selectedLeaf);
  const { interfaceId, messageType, timeWindow } = props;
  const drift = useBridgeCall(
    useCallback(
      () => getDriftTimeline({ interfaceId, messageType, since: timeWindow }),
      [interfaceId, messageType, timeWindow],
    ),
  );
  return (
    <>
      <NetworkSection spec={DRIFT} state={drift}>
        {(data) => <DriftBody data={data} />}
      </NetworkSection>
      {leaf === null ? (
        <PromptSection
          spec={CODE_DISTRIBUTION}
          title="Allowlisted leaves unavailable"
          description="The value-lane allowlist is served by the Bridge and could not be read, so there is no leaf to query. This pane keeps no local copy of the list."
          failure={props.leavesFailure}
        />
      ) : (
        <CodeSection
          interfaceId={interfaceId}
          messageType={messageType}
          leaf={leaf}
          leaves={props.leaves ?? []}
          onLeaf={props.onLeaf}
        />
      )}
    </>
  );
}

function CodeSection(props: {
  interfaceId: string;
  messageType: string;
  leaf: string;
  leaves: string[];
  onLeaf: (leaf: string) => void;
}) {
  const { interfaceId, messageType, leaf } = props;
  const codes = useBridgeCall(
    useCallback(
      () => getCodeDistribution({ interfaceId, messageType, fieldPath: leaf }),
      [interfaceId, messageType, leaf],
    ),
  );
  return (
    <NetworkSection
      spec={CODE_DISTRIBUTION}
      state={codes}
      toolbar={<LeafSelect leaves={props.leaves} value={leaf} onChange={props.onLeaf} />}
    >
      {(data) => <CodeDistributionBody data={data} />}
    </NetworkSection>
  );
}

export function NetworkPage() {
  const [timeWindow, setTimeWindow] = useState<NetworkWindow>('7d');
  const [selectedLeaf, setSelectedLeaf] = useState<string | null>(null);
  const [group, setGroup] = useState<string | null>(null);
  const [interfaceId, setInterfaceId] = useState<string | null>(null);
  const [messageType, setMessageType] = useState<string | null>(null);
  const groups = useBridgeCall(getInterfaceGroups);
  const leaves = useBridgeCall(getAllowlistedLeaves);
  const choices = useMemo(() => interfaceChoices(groups.data, group), [groups.data, group]);
  const interfaceOptions = useMemo(() => choices.map((id) => ({ value: id, label: id })), [choices]);
  const groupOptions = useMemo(
    () =>
      (groups.data?.groups ?? []).map((entry) => ({
        value: entry.group,
        label: `${entry.group} (${entry.interfaceIds.length})`,
      })),
    [groups.data],
  );

  const scope = useMemo(
    () => ({ since: timeWindow, group: group ?? undefined, interfaceId: interfaceId ?? undefined }),
    [timeWindow, group, interfaceId],
  );
  const throughput = useBridgeCall(useCallback(() => getThroughput(scope), [scope]));
  const alerts = useBridgeCall(useCallback(() => getAlertHistory(scope), [scope]));
  const diurnal = useBridgeCall(useCallback(() => getDiurnalProfile(scope), [scope]));
  const mix = useBridgeCall(
    useCallback(
      () => getMessageMix({ group: group ?? undefined, interfaceId: interfaceId ?? undefined }),
      [group, interfaceId],
    ),
  );

  const handleGroup = (value: string) => {
    setGroup(value === ALL ? null : value);
    setInterfaceId(null);
    setMessageType(null);
  };
  const handleInterface = (value: string) => {
    setInterfaceId(value === ALL ? null : value);
    setMessageType(null);
  };

  return (
    <div className="flex flex-col gap-6 p-6">
      <header className="flex flex-col gap-1">
        <h1 className="text-desktop-xl font-semibold text-text-primary">Network intelligence</h1>
        <p className="max-w-[100ch] text-desktop-sm text-text-secondary">
          Descriptive analytics over this deployment&apos;s own metrics and field-shape stores. Every number
          names the store, table, window, and denominator it came from, so it can be re-derived by running
          that query against the deployment&apos;s SQLite files. Nothing here leaves the box, and nothing here
          is keyed on a patient or a provider.
        </p>
      </header>
      <div className="flex flex-wrap items-end gap-4">
        <Control label="Window">
          <Select
            ariaLabel="Window"
            value={timeWindow}
            onValueChange={(value) => setTimeWindow(value as NetworkWindow)}
          >
            {WINDOWS.map((choice) => (
              <SelectItem key={choice.value} value={choice.value}>
                {choice.label}
              </SelectItem>
            ))}
          </Select>
        </Control>
        {groups.data && !groups.data.isSingleTenant && (
          <Control label="Source group">
            <SearchSelect
              ariaLabel="Source group"
              value={group ?? ALL}
              onValueChange={handleGroup}
              leading={[{ value: ALL, label: `All groups (${groups.data.groups.length})` }]}
              options={groupOptions}
              noun={GROUP_NOUN}
            />
          </Control>
        )}
        {choices.length > 0 && (
          <Control label="Interface">
            <SearchSelect
              ariaLabel="Interface"
              value={interfaceId ?? ALL}
              onValueChange={handleInterface}
              leading={[{ value: ALL, label: `All interfaces (${choices.length})` }]}
              options={interfaceOptions}
              noun={INTERFACE_NOUN}
            />
          </Control>
        )}
        {messageType && (
          <p className="pb-2 text-desktop-sm text-text-primary">Message type {displayText(messageType)}</p>
        )}
      </div>
      {groups.error && !groups.loading && (
        <div role="alert" className="flex items-center gap-3 text-desktop-sm">
          <span className="text-status-error">
            The interface groups could not be read, so there is no interface to choose:{' '}
            {displayText(groups.error.message)}
          </span>
          <Button size="sm" variant="secondary" onClick={() => void groups.refetch()}>
            Retry
          </Button>
        </div>
      )}
      <NetworkSection spec={THROUGHPUT} state={throughput}>
        {(data) => <ThroughputBody data={data} />}
      </NetworkSection>
      <NetworkSection spec={ALERTS} state={alerts}>
        {(data) => <AlertHistoryBody data={data} />}
      </NetworkSection>
      <NetworkSection spec={DIURNAL} state={diurnal}>
        {(data) => <DiurnalBody data={data} />}
      </NetworkSection>
      <NetworkSection spec={MESSAGE_MIX} state={mix}>
        {(data) => <MessageMixBody data={data} onMessageType={setMessageType} />}
      </NetworkSection>
      {interfaceId && messageType ? (
        <PairSections
          interfaceId={interfaceId}
          messageType={messageType}
          timeWindow={timeWindow}
          leaves={leaves.data}
          leavesFailure={
            leaves.error && !leaves.loading
              ? { reason: leaves.error.message, onRetry: () => void leaves.refetch() }
              : undefined
          }
          selectedLeaf={selectedLeaf}
          onLeaf={setSelectedLeaf}
        />
      ) : (
        <>
          <PromptSection spec={DRIFT} title={PICK_PAIR} description={DRIFT_PICK} />
          <PromptSection spec={CODE_DISTRIBUTION} title={PICK_PAIR} description={CODES_PICK} />
        </>
      )}
    </div>
  );
}
