import { describe, expect, it } from 'vitest';
import type { MonitoredInterface } from '@/client-core';
import { formatCount, summarizeFleet } from './fleet-model';
import { MIN_ZOOM, buildTopology, fittedViewport, reuseUnchanged } from './topology-model';

function anInterface(id: string, overrides: Partial<MonitoredInterface> = {}): MonitoredInterface {
  return {
    id,
    name: `Interface ${id}`,
    directoryPath: `C:\\feeds\\${id}`,
    status: 'healthy',
    messageVolume24h: 100,
    errorRate: 1,
    lastMessageAt: '',
    sparklineData: [],
    sourceKind: 'mllp',
    transport: 'MLLP Listener',
    messageFamilies: ['ADT'],
    stateBasis: 'live',
    metricWindow: '24h',
    recentAlertCount: 0,
    ...overrides,
  };
}

describe('buildTopology', () => {
  it('places the third interface on its own row of 245 units, its observer 125 below', () => {
    const { nodes } = buildTopology([anInterface('a'), anInterface('b'), anInterface('c')]);
    const position = (id: string) => nodes.find((node) => node.id === id)?.position;
    expect(position('source-c')).toEqual({ x: 20, y: 490 });
    expect(position('channel-c')).toEqual({ x: 325, y: 482 });
    expect(position('destination-c')).toEqual({ x: 720, y: 490 });
    expect(position('observer-c')).toEqual({ x: 355, y: 615 });
  });

  it('labels the flow edges with the transport less a final " listener", and the monitor edge', () => {
    const { nodes, edges } = buildTopology([
      anInterface('mllp', { transport: 'MLLP Listener', status: 'critical' }),
      anInterface('file', { transport: 'File watch' }),
    ]);
    expect(nodes.find((node) => node.id === 'channel-mllp')?.data.detail).toBe('MLLP route');
    const byId = new Map(edges.map((edge) => [edge.id, edge]));
    const flow = byId.get('source-mllp-channel-mllp');
    expect(flow).toMatchObject({
      source: 'source-mllp',
      target: 'channel-mllp',
      label: 'MLLP',
      animated: false,
      style: { stroke: 'rgb(255 107 122)', strokeWidth: 2 },
      labelStyle: { fontSize: 11, fill: 'rgb(170 183 194)' },
      labelBgStyle: { fill: 'rgb(14 19 24)', fillOpacity: 0.92 },
      labelBgPadding: [6, 3],
      labelBgBorderRadius: 4,
    });
    expect(byId.get('channel-file-destination-file')).toMatchObject({ label: 'File watch', animated: true });
    expect(byId.get('channel-mllp-observer-mllp')).toMatchObject({
      sourceHandle: 'monitor',
      label: 'monitored by',
      animated: false,
      style: { stroke: 'rgb(59 130 246)', strokeWidth: 1.5, strokeDasharray: '5 5' },
      labelStyle: { fontSize: 10, fill: 'rgb(147 181 255)' },
      labelBgPadding: [5, 2],
    });
    // Every edge is drawn by the edge type that shows these labels.
    expect(new Set(edges.map((edge) => edge.type))).toEqual(new Set(['labelled']));
  });

  it('gives a large fleet four nodes and three edges per interface, all with their own ids', () => {
    const fleet = Array.from({ length: 200 }, (_, index) => anInterface(`i${index}`));
    const { nodes, edges } = buildTopology(fleet);
    expect(new Set(nodes.map((node) => node.id)).size).toBe(800);
    expect(new Set(edges.map((edge) => edge.id)).size).toBe(600);
    const ids = new Set(nodes.map((node) => node.id));
    expect(edges.every((edge) => ids.has(edge.source) && ids.has(edge.target))).toBe(true);
  });
});

describe('reuseUnchanged', () => {
  it('keeps the objects of unchanged interfaces and replaces those whose drawing changed', () => {
    const before = buildTopology([anInterface('a'), anInterface('b')]);
    const refreshed = buildTopology([
      anInterface('a', { messageVolume24h: 5000 }),
      anInterface('b', { status: 'critical' }),
      anInterface('c'),
    ]);
    const next = reuseUnchanged(before, refreshed);
    const node = (graph: typeof next, id: string) => graph.nodes.find((item) => item.id === id);
    const edge = (graph: typeof next, id: string) => graph.edges.find((item) => item.id === id);
    // Volume is not drawn on the graph, so interface a keeps its nodes and edges.
    expect(node(next, 'channel-a')).toBe(node(before, 'channel-a'));
    expect(edge(next, 'source-a-channel-a')).toBe(edge(before, 'source-a-channel-a'));
    expect(node(next, 'channel-b')).not.toBe(node(before, 'channel-b'));
    expect(node(next, 'channel-b')?.data.status).toBe('critical');
    expect(edge(next, 'source-b-channel-b')).toMatchObject({ animated: false });
    expect(next.nodes.map((item) => item.id)).toEqual(refreshed.nodes.map((item) => item.id));
    expect(next.edges).toHaveLength(9);
  });
});

describe('fleet figures', () => {
  it('formats counts exactly as the locale does', () => {
    for (const value of [0, 7, 1234, 1234567, 98765.5]) {
      expect(formatCount(value)).toBe(value.toLocaleString());
    }
  });

  it('weights the error rate by volume', () => {
    const summary = summarizeFleet([
      anInterface('a', { messageVolume24h: 100, errorRate: 2 }),
      anInterface('b', { messageVolume24h: 300, errorRate: 6 }),
    ]);
    expect(summary.avgErrorRate).toBeCloseTo(5.0);
    expect(summary.processed).toBe(true);
  });
});

describe('fittedViewport', () => {
  const fleet = (size: number) =>
    buildTopology(Array.from({ length: size }, (_, i) => anInterface(`i${i}`))).nodes;

  it('fits every node of a short fleet inside the panel with 16 % padding each side', () => {
    const nodes = fleet(3);
    const { x, y, zoom } = fittedViewport(nodes, 1000, 410);
    for (const node of nodes) {
      const left = x + node.position.x * zoom;
      const top = y + node.position.y * zoom;
      expect(left).toBeGreaterThanOrEqual(0);
      expect(top).toBeGreaterThanOrEqual(0);
      expect(left + (node.initialWidth ?? 0) * zoom).toBeLessThanOrEqual(1000);
      expect(top + (node.initialHeight ?? 0) * zoom).toBeLessThanOrEqual(410);
    }
    // The graph's height (from the channel at -8 to the last observer's bottom) fills the
    // panel less the library's padding of 16 %, 28 pixels above and below.
    const graphHeight = 245 * 2 + 125 + 74 + 8;
    expect(graphHeight * zoom).toBeCloseTo(410 - 2 * 28, 5);
  });

  it('stops at the least zoom for a fleet too long to fit', () => {
    expect(fittedViewport(fleet(200), 1000, 410).zoom).toBe(MIN_ZOOM);
  });
});
