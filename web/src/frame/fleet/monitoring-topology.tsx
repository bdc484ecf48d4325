'use client';

import '@xyflow/react/dist/style.css';
import { useMemo } from 'react';
import {
  Background,
  BackgroundVariant,
  Controls,
  Handle,
  Position,
  ReactFlow,
  type NodeProps,
  type NodeTypes,
} from '@xyflow/react';
import { Activity, Building2, Cable, Database, FlaskConical, GitBranch, Server } from 'lucide-react';
import type { MonitoredInterface } from '@/client-core';
import { Badge, Icon, cn } from '@/design-system';
import { buildTopology, type TopologyNode } from './topology-model';

function borderColour(status: string): string {
  if (status === 'critical') return 'rgb(var(--status-error))';
  if (status === 'degraded') return 'rgb(var(--status-warning))';
  return 'rgb(var(--accent-current))';
}

function systemIcon(type: string | undefined) {
  const lower = (type ?? '').toLowerCase();
  if (lower.includes('lab')) return FlaskConical;
  if (lower.includes('database')) return Database;
  if (lower.includes('engine')) return Server;
  return Building2;
}

function NodeText({ eyebrow, title, detail }: { eyebrow: string; title: string; detail: string }) {
  return (
    <div className="min-w-0">
      <div className="truncate text-[10px] tracking-wide text-text-tertiary uppercase">{eyebrow}</div>
      <div className="truncate text-desktop-sm font-semibold text-text-primary">{title}</div>
      <div className="truncate text-desktop-xs text-text-secondary">{detail}</div>
    </div>
  );
}

const NODE_BASE = 'flex items-start gap-2 rounded-data bg-surface-raised px-3 py-2 shadow-console-sm';

function SystemNode({ data }: NodeProps<TopologyNode>) {
  return (
    <div
      className={cn(NODE_BASE, 'min-w-[210px] border border-l-4')}
      style={{ borderColor: borderColour(data.status) }}
    >
      <Handle type="target" position={Position.Left} />
      <Icon icon={systemIcon(data.systemType)} aria-hidden className="mt-0.5 shrink-0 text-text-secondary" />
      <NodeText eyebrow={data.eyebrow} title={data.title} detail={data.detail} />
      <Handle type="source" position={Position.Right} />
    </div>
  );
}

function ChannelNode({ data }: NodeProps<TopologyNode>) {
  return (
    <div className={cn(NODE_BASE, 'min-w-[250px] border')} style={{ borderColor: borderColour(data.status) }}>
      <Handle type="target" position={Position.Left} />
      <GitBranch aria-hidden size={16} className="mt-0.5 shrink-0 text-accent-current" />
      <div className="min-w-0">
        <NodeText eyebrow={data.eyebrow} title={data.title} detail={data.detail} />
        {data.chips && data.chips.length > 0 && (
          <div className="mt-1 flex flex-wrap gap-1">
            {data.chips.map((chip) => (
              <span
                key={chip}
                className="rounded bg-surface-overlay px-1.5 py-0.5 font-mono text-[10px] text-text-secondary"
              >
                {chip}
              </span>
            ))}
          </div>
        )}
      </div>
      <Handle type="source" position={Position.Right} />
      <Handle type="source" id="monitor" position={Position.Bottom} />
    </div>
  );
}

function ObserverNode({ data }: NodeProps<TopologyNode>) {
  return (
    <div
      className="min-w-[210px] p-px"
      style={{
        background: borderColour(data.status),
        clipPath: 'polygon(10% 0, 90% 0, 100% 50%, 90% 100%, 10% 100%, 0 50%)',
      }}
    >
      <Handle type="target" position={Position.Top} />
      <div
        className="flex items-start gap-2 bg-surface-raised px-[12%] py-2"
        style={{ clipPath: 'polygon(10% 0, 90% 0, 100% 50%, 90% 100%, 10% 100%, 0 50%)' }}
      >
        <Activity aria-hidden size={16} className="mt-0.5 shrink-0 text-accent-current" />
        <NodeText eyebrow={data.eyebrow} title={data.title} detail={data.detail} />
      </div>
    </div>
  );
}

const NODE_TYPES: NodeTypes = { system: SystemNode, channel: ChannelNode, observer: ObserverNode };
// A long fleet is far taller than the panel, so the graph may zoom out well below the default.
const FIT_VIEW_OPTIONS = { padding: 0.16, minZoom: 0.02 };
const PRO_OPTIONS = { hideAttribution: true };

/** Each interface as sending system → channel → receiving system, with Norv watching the channel. */
export function MonitoringTopology({ interfaces }: { interfaces: readonly MonitoredInterface[] }) {
  const { nodes, edges } = useMemo(() => buildTopology(interfaces), [interfaces]);
  const isDemo = interfaces.length > 0 && interfaces.every((item) => item.stateBasis === 'demo');

  return (
    <section
      data-testid="monitoring-topology"
      aria-label="Monitoring topology"
      className="flex min-h-[470px] flex-col rounded-surface border border-border-subtle bg-surface-panel"
    >
      <header className="flex items-start justify-between gap-3 px-4 pt-3">
        <div>
          <h2 className="text-desktop-base font-semibold text-text-primary">Monitoring topology</h2>
          <p className="text-desktop-xs text-text-secondary">
            Systems, interface channels, and transports under Norv monitoring.
          </p>
        </div>
        {isDemo && <Badge variant="warning">Demo environment</Badge>}
      </header>
      {interfaces.length === 0 ? (
        <div className="flex min-h-[410px] flex-col items-center justify-center gap-2 text-center">
          <Cable aria-hidden size={28} className="text-text-tertiary" />
          <p className="text-desktop-sm font-semibold text-text-primary">No interfaces configured</p>
          <p className="text-desktop-xs text-text-secondary">
            Connect a source to map its sending system, channel, transport, and destination.
          </p>
        </div>
      ) : (
        <div className="min-h-[410px] flex-1">
          <ReactFlow
            nodes={nodes}
            edges={edges}
            nodeTypes={NODE_TYPES}
            fitView
            fitViewOptions={FIT_VIEW_OPTIONS}
            minZoom={0.02}
            nodesDraggable={false}
            nodesConnectable={false}
            elementsSelectable={false}
            proOptions={PRO_OPTIONS}
            colorMode="dark"
          >
            <Background variant={BackgroundVariant.Dots} color="rgba(66, 88, 101, 0.44)" gap={24} />
            <Controls showInteractive={false} />
          </ReactFlow>
        </div>
      )}
    </section>
  );
}
