import { Position, getViewportForBounds, type Edge, type Node, type Viewport } from '@xyflow/react';
import type { InterfaceStatus, MonitoredInterface } from '@/client-core';
import { routeLabel } from './fleet-model';

export const ROW_HEIGHT = 245;

// The size a node of each kind usually has, given to React Flow before it has measured the
// node. With it the graph shows its nodes from the first frame: a node without a size starts
// hidden, and showing it later restyles its whole content, which for a large fleet costs
// as much as drawing it. The measured size replaces these as soon as it is known.
const SYSTEM_SIZE = { initialWidth: 210, initialHeight: 74 } as const;
const CHANNEL_SIZE = { initialWidth: 250, initialHeight: 74 } as const;
const CHANNEL_WITH_CHIPS_SIZE = { initialWidth: 250, initialHeight: 102 } as const;
const OBSERVER_SIZE = { initialWidth: 210, initialHeight: 74 } as const;

export interface TopologyNodeData extends Record<string, unknown> {
  status: InterfaceStatus;
  eyebrow: string;
  title: string;
  detail: string;
  systemType?: string;
  chips?: string[];
}

export type TopologyNode = Node<TopologyNodeData, 'system' | 'channel' | 'observer'>;

const STATUS_LINE: Record<string, string> = {
  critical: 'rgb(255 107 122)',
  degraded: 'rgb(240 184 64)',
};
const DEFAULT_LINE = 'rgb(59 130 246)';
const LABEL_BACKGROUND = { fill: 'rgb(14 19 24)', fillOpacity: 0.92 };

export function statusLineColour(status: string): string {
  return STATUS_LINE[status] ?? DEFAULT_LINE;
}

function joinPresent(values: (string | undefined)[], separator: string): string {
  return values.filter((value): value is string => Boolean(value)).join(separator);
}

/** Four nodes and three edges per interface, one row of 245 graph units each. */
export function buildTopology(interfaces: readonly MonitoredInterface[]): {
  nodes: TopologyNode[];
  edges: Edge[];
} {
  const nodes: TopologyNode[] = [];
  const edges: Edge[] = [];
  interfaces.forEach((item, row) => {
    const y = ROW_HEIGHT * row;
    const route = routeLabel(item.transport);
    const sourceId = `source-${item.id}`;
    const channelId = `channel-${item.id}`;
    const destinationId = `destination-${item.id}`;
    const observerId = `observer-${item.id}`;
    const latest = item.latestMessageType ?? item.messageFamilies[0];
    const chips = [latest ? `Latest\u00a0 ${latest}` : undefined, item.standard].filter(
      (chip): chip is string => Boolean(chip),
    );
    const common = { draggable: false, connectable: false, selectable: false } as const;

    nodes.push(
      {
        id: sourceId,
        type: 'system',
        position: { x: 20, y },
        ...common,
        ...SYSTEM_SIZE,
        data: {
          status: item.status,
          eyebrow: joinPresent([item.sourceType, item.sourceSubtype], ' · ') || 'Source system',
          title: item.sourceSystem || 'Clinical source',
          detail: item.sourceKind === 'file_watcher' ? 'Outbound clinical feed' : 'Sending application',
          systemType: item.sourceType,
        },
      },
      {
        id: channelId,
        type: 'channel',
        position: { x: 325, y: y - 8 },
        ...common,
        ...(chips.length > 0 ? CHANNEL_WITH_CHIPS_SIZE : CHANNEL_SIZE),
        data: {
          status: item.status,
          eyebrow: item.channelType || 'Interface channel',
          title: item.channelName || item.name,
          detail: route ? `${route} route` : 'Monitored route',
          chips,
        },
      },
      {
        id: destinationId,
        type: 'system',
        position: { x: 720, y },
        ...common,
        ...SYSTEM_SIZE,
        data: {
          status: item.status,
          eyebrow: item.destinationType || 'Destination system',
          title: item.destination || 'Receiving system',
          detail: 'Receiving application',
          systemType: item.destinationType,
        },
      },
      {
        id: observerId,
        type: 'observer',
        position: { x: 355, y: y + 125 },
        ...common,
        ...OBSERVER_SIZE,
        data: {
          status: item.status,
          eyebrow: 'Observability',
          title: 'Norv',
          detail: 'Content and delivery monitoring',
        },
      },
    );

    const line = { stroke: statusLineColour(item.status), strokeWidth: 2 };
    const flowLabel = {
      type: 'labelled',
      label: route ?? undefined,
      style: line,
      animated: item.status !== 'critical',
      labelStyle: { fontSize: 11, fill: 'rgb(170 183 194)' },
      labelBgStyle: LABEL_BACKGROUND,
      labelBgPadding: [6, 3] as [number, number],
      labelBgBorderRadius: 4,
    };
    edges.push(
      { id: `${sourceId}-${channelId}`, source: sourceId, target: channelId, ...flowLabel },
      { id: `${channelId}-${destinationId}`, source: channelId, target: destinationId, ...flowLabel },
      {
        id: `${channelId}-${observerId}`,
        source: channelId,
        sourceHandle: 'monitor',
        target: observerId,
        type: 'labelled',
        label: 'monitored by',
        animated: false,
        style: { stroke: DEFAULT_LINE, strokeWidth: 1.5, strokeDasharray: '5 5' },
        labelStyle: { fontSize: 10, fill: 'rgb(147 181 255)' },
        labelBgStyle: LABEL_BACKGROUND,
        labelBgPadding: [5, 2],
        labelBgBorderRadius: 4,
      },
    );
  });
  return { nodes, edges };
}

// The usual handles of a page's first graph say nothing about what is drawn.
const drawnContent = (value: object) =>
  JSON.stringify(value, (key, member: unknown) => (key === 'handles' ? undefined : member));

function sameContent(before: object, after: object): boolean {
  return drawnContent(before) === drawnContent(after);
}

function reuseEqual<T extends { id: string }>(previous: readonly T[], next: T[]): T[] {
  const byId = new Map(previous.map((item) => [item.id, item]));
  return next.map((item) => {
    const earlier = byId.get(item.id);
    return earlier && sameContent(earlier, item) ? earlier : item;
  });
}

/**
 * The next graph, keeping the previous node and edge objects wherever their content did
 * not change. Every refresh delivers a new interface list, mostly with the same systems and
 * routes; React Flow keeps the measured size of a node it is given again unchanged, and
 * redraws neither it nor its edges, where a new object would be measured and drawn anew.
 */
export function reuseUnchanged(
  previous: ReturnType<typeof buildTopology>,
  next: ReturnType<typeof buildTopology>,
): ReturnType<typeof buildTopology> {
  return { nodes: reuseEqual(previous.nodes, next.nodes), edges: reuseEqual(previous.edges, next.edges) };
}

type NodeHandle = NonNullable<TopologyNode['handles']>[number];

function handle(type: NodeHandle['type'], position: Position, x: number, y: number, id?: string): NodeHandle {
  return { type, position, x: x - 3, y: y - 3, width: 6, height: 6, ...(id ? { id } : {}) };
}

/** Where each node's handles sit at its usual size, as React Flow would measure them. */
function usualHandles(node: TopologyNode): NodeHandle[] {
  const width = node.initialWidth ?? 0;
  const height = node.initialHeight ?? 0;
  if (node.type === 'observer') return [handle('target', Position.Top, width / 2, 0)];
  const sides = [
    handle('target', Position.Left, 0, height / 2),
    handle('source', Position.Right, width, height / 2),
  ];
  return node.type === 'channel'
    ? [...sides, handle('source', Position.Bottom, width / 2, height, 'monitor')]
    : sides;
}

/**
 * The first graph of a page, with each node's handles where they usually are, so React Flow
 * draws the edges in the same pass as the nodes instead of after measuring every node. The
 * measurement that follows within the same frame replaces them. Later graphs carry none:
 * a node React Flow is given again without handles is measured anew.
 */
export function withUsualHandles(
  topology: ReturnType<typeof buildTopology>,
): ReturnType<typeof buildTopology> {
  return { ...topology, nodes: topology.nodes.map((node) => ({ ...node, handles: usualHandles(node) })) };
}

export const FIT_PADDING = 0.16;
// A long fleet is far taller than the panel, so the graph may zoom out well below the default.
export const MIN_ZOOM = 0.02;
export const MAX_ZOOM = 2;

/**
 * The view that fits every node into a panel of the given size with the usual padding,
 * from the nodes' known positions and usual sizes. Computed up front, the graph's first
 * drawing is already the fitted one, instead of a drawing that is measured and then
 * moved, which for a large fleet cost a second pass over every node.
 */
export function fittedViewport(nodes: readonly TopologyNode[], width: number, height: number): Viewport {
  if (nodes.length === 0) return { x: 0, y: 0, zoom: 1 };
  let left = Infinity;
  let top = Infinity;
  let right = -Infinity;
  let bottom = -Infinity;
  for (const node of nodes) {
    left = Math.min(left, node.position.x);
    top = Math.min(top, node.position.y);
    right = Math.max(right, node.position.x + (node.initialWidth ?? 0));
    bottom = Math.max(bottom, node.position.y + (node.initialHeight ?? 0));
  }
  return getViewportForBounds(
    { x: left, y: top, width: right - left, height: bottom - top },
    width,
    height,
    MIN_ZOOM,
    MAX_ZOOM,
    FIT_PADDING,
  );
}
