'use client';

import '@xyflow/react/dist/style.css';
import './monitoring-topology.css';
import { memo, useLayoutEffect, useRef, useState, type CSSProperties } from 'react';
import {
  Background,
  BackgroundVariant,
  BaseEdge,
  Controls,
  EdgeLabelRenderer,
  Handle,
  Position,
  ReactFlow,
  getBezierPath,
  type EdgeProps,
  type EdgeTypes,
  type NodeProps,
  type NodeTypes,
} from '@xyflow/react';
import { Activity, Building2, Cable, Database, FlaskConical, GitBranch, Server } from 'lucide-react';
import type { MonitoredInterface } from '@/client-core';
import { Badge, displayText } from '@/design-system';
import {
  MAX_ZOOM,
  MIN_ZOOM,
  buildTopology,
  fittedViewport,
  reuseUnchanged,
  withUsualHandles,
  type TopologyNode,
} from './topology-model';
import { useDashMotion } from './use-dash-motion';
import { useIsInView, useIsPageVisible, usePrefersReducedMotion } from './use-page-visibility';

function borderColour(status: string): string {
  if (status === 'critical') return 'rgb(var(--status-error))';
  if (status === 'degraded') return 'rgb(var(--status-warning))';
  return 'rgb(var(--accent-current))';
}

const SYSTEM_ICON = {
  'aria-hidden': true,
  size: 16,
  strokeWidth: 1.75,
  className: 'mt-0.5 shrink-0 text-text-secondary',
};

/** The system's icon, chosen from its type. */
function SystemIcon({ type }: { type: string | undefined }) {
  const lower = (type ?? '').toLowerCase();
  if (lower.includes('lab')) return <FlaskConical {...SYSTEM_ICON} />;
  if (lower.includes('database')) return <Database {...SYSTEM_ICON} />;
  if (lower.includes('engine')) return <Server {...SYSTEM_ICON} />;
  return <Building2 {...SYSTEM_ICON} />;
}

function NodeText({ eyebrow, title, detail }: { eyebrow: string; title: string; detail: string }) {
  return (
    <div className="min-w-0">
      <div className="truncate text-[10px] tracking-wide text-text-tertiary uppercase">
        {displayText(eyebrow)}
      </div>
      <div className="truncate text-desktop-sm font-semibold text-text-primary">{displayText(title)}</div>
      <div className="truncate text-desktop-xs text-text-secondary">{displayText(detail)}</div>
    </div>
  );
}

// The class lists are fixed strings: a large fleet draws hundreds of nodes, and merging
// class names on each of them shows in the time to the first picture.
const NODE_BASE = 'flex items-start gap-2 rounded-data bg-surface-raised px-3 py-2 shadow-console-sm';
const SYSTEM_NODE = `${NODE_BASE} min-w-[210px] border border-l-4`;
const CHANNEL_NODE = `${NODE_BASE} min-w-[250px] border`;
const HEXAGON = 'polygon(10% 0, 90% 0, 100% 50%, 90% 100%, 10% 100%, 0 50%)';

function SystemNode({ data }: NodeProps<TopologyNode>) {
  return (
    <div className={SYSTEM_NODE} style={{ borderColor: borderColour(data.status) }}>
      <Handle type="target" position={Position.Left} />
      <SystemIcon type={data.systemType} />
      <NodeText eyebrow={data.eyebrow} title={data.title} detail={data.detail} />
      <Handle type="source" position={Position.Right} />
    </div>
  );
}

function ChannelNode({ data }: NodeProps<TopologyNode>) {
  return (
    <div className={CHANNEL_NODE} style={{ borderColor: borderColour(data.status) }}>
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
                {displayText(chip)}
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
    <div className="min-w-[210px] p-px" style={{ background: borderColour(data.status), clipPath: HEXAGON }}>
      <Handle type="target" position={Position.Top} />
      <div className="flex items-start gap-2 bg-surface-raised px-[12%] py-2" style={{ clipPath: HEXAGON }}>
        <Activity aria-hidden size={16} className="mt-0.5 shrink-0 text-accent-current" />
        <NodeText eyebrow={data.eyebrow} title={data.title} detail={data.detail} />
      </div>
    </div>
  );
}

// A node draws only its data. React Flow renders each node again once it has measured it
// and whenever its position or size changes; none of that changes what the node shows.
const sameData = (before: NodeProps<TopologyNode>, after: NodeProps<TopologyNode>) =>
  before.data === after.data;

const NODE_TYPES: NodeTypes = {
  system: memo(SystemNode, sameData),
  channel: memo(ChannelNode, sameData),
  observer: memo(ObserverNode, sameData),
};

function labelBackground(style: CSSProperties | undefined): string | undefined {
  if (!style?.fill) return undefined;
  const opacity = Number(style.fillOpacity ?? 1);
  return `color-mix(in srgb, ${style.fill} ${opacity * 100}%, transparent)`;
}

/**
 * A bezier edge whose label is an HTML box over the graph, drawn from the edge's label,
 * label style, background, padding and corner radius. React Flow's own SVG label measures
 * its text after drawing it, which costs a second pass over every edge, and in WebKit it
 * measures nothing at small zoom levels, so the label stayed hidden for a large fleet.
 */
function LabelledEdge({
  id,
  sourceX,
  sourceY,
  targetX,
  targetY,
  sourcePosition,
  targetPosition,
  style,
  markerEnd,
  label,
  labelStyle,
  labelBgStyle,
  labelBgPadding = [2, 4],
  labelBgBorderRadius = 2,
}: EdgeProps) {
  const [path, labelX, labelY] = getBezierPath({
    sourceX,
    sourceY,
    sourcePosition,
    targetX,
    targetY,
    targetPosition,
  });
  // Nothing on the graph can be selected or clicked, so the edge needs no wide hit area.
  return (
    <>
      <BaseEdge id={id} path={path} style={style} markerEnd={markerEnd} interactionWidth={0} />
      {label && (
        <EdgeLabelRenderer>
          <div
            data-slot="edge-label"
            className="pointer-events-none absolute whitespace-nowrap"
            style={{
              transform: `translate(-50%, -50%) translate(${labelX}px, ${labelY}px)`,
              fontSize: labelStyle?.fontSize,
              lineHeight: 1.2,
              color: labelStyle?.fill,
              background: labelBackground(labelBgStyle),
              padding: `${labelBgPadding[1]}px ${labelBgPadding[0]}px`,
              borderRadius: labelBgBorderRadius,
            }}
          >
            {label}
          </div>
        </EdgeLabelRenderer>
      )}
    </>
  );
}

const EDGE_TYPES: EdgeTypes = { labelled: memo(LabelledEdge) };
const PRO_OPTIONS = { hideAttribution: true };

/**
 * The graph itself, once the size of its canvas is known: it opens on the fitted view and
 * draws only the nodes and edges inside it.
 */
function TopologyCanvas({ nodes, edges }: ReturnType<typeof buildTopology>) {
  const canvasRef = useRef<HTMLDivElement>(null);
  const [initialViewport, setInitialViewport] = useState<ReturnType<typeof fittedViewport> | null>(null);
  useLayoutEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas || initialViewport) return;
    setInitialViewport(fittedViewport(nodes as TopologyNode[], canvas.clientWidth, canvas.clientHeight));
  }, [initialViewport, nodes]);
  return (
    <div ref={canvasRef} className="min-h-[410px] flex-1">
      {initialViewport && (
        <ReactFlow
          nodes={nodes}
          edges={edges}
          nodeTypes={NODE_TYPES}
          edgeTypes={EDGE_TYPES}
          defaultViewport={initialViewport}
          onlyRenderVisibleElements
          minZoom={MIN_ZOOM}
          maxZoom={MAX_ZOOM}
          nodesDraggable={false}
          nodesConnectable={false}
          elementsSelectable={false}
          proOptions={PRO_OPTIONS}
          colorMode="dark"
        >
          <Background variant={BackgroundVariant.Dots} color="rgba(66, 88, 101, 0.44)" gap={24} />
          <Controls showInteractive={false} />
        </ReactFlow>
      )}
    </div>
  );
}

/** Each interface as sending system → channel → receiving system, with Norv watching the channel. */
export function MonitoringTopology({ interfaces }: { interfaces: readonly MonitoredInterface[] }) {
  // The graph is rebuilt only when the list changes, from the previous graph.
  const [graph, setGraph] = useState(() => ({
    source: interfaces,
    ...withUsualHandles(buildTopology(interfaces)),
  }));
  if (graph.source !== interfaces) {
    setGraph({ source: interfaces, ...reuseUnchanged(graph, buildTopology(interfaces)) });
  }
  const { nodes, edges } = graph;
  const isDemo = interfaces.length > 0 && interfaces.every((item) => item.stateBasis === 'demo');
  // The flowing edges move only while someone can see them: the window shown, the graph
  // scrolled into view, and no preference for reduced motion.
  const panelRef = useRef<HTMLElement>(null);
  const isInView = useIsInView(panelRef);
  const isPageVisible = useIsPageVisible();
  const prefersReducedMotion = usePrefersReducedMotion();
  const isMoving = isInView && isPageVisible && !prefersReducedMotion;
  useDashMotion(panelRef, isMoving);

  return (
    <section
      ref={panelRef}
      data-testid="monitoring-topology"
      data-motion={isMoving ? 'on' : 'off'}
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
        <TopologyCanvas nodes={nodes} edges={edges} />
      )}
    </section>
  );
}
