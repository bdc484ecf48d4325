import {
  BarChart3,
  BellOff,
  Building2,
  ChartNetwork,
  ClipboardCheck,
  FileText,
  Gauge,
  LayoutDashboard,
  MessageSquare,
  Network,
  Power,
  Radio,
  ScanSearch,
  Search,
  ShieldAlert,
  ShieldCheck,
  TriangleAlert,
} from 'lucide-react';
import type { ActivityItem, ActivitySection } from '../shell/frame-model';

const section = (id: string, label: string, items: ActivityItem[]): ActivitySection => ({
  id,
  label,
  glyph: id,
  items,
});

/** This product's activity bar, in order; the other routes are reached by links and the palette. */
export const NORV_ACTIVITY_SECTIONS: readonly ActivitySection[] = [
  section('monitor', 'Monitor', [
    { id: 'dashboards', label: 'Dashboards', href: '/dashboards', icon: LayoutDashboard },
    { id: 'sources', label: 'Sources', href: '/sources', icon: Radio },
    { id: 'metrics', label: 'Metrics', href: '/metrics', icon: Gauge },
    { id: 'alerts', label: 'Alerts', href: '/alerts', icon: TriangleAlert },
    { id: 'silences', label: 'Silences', href: '/silences', icon: BellOff },
    { id: 'drift', label: 'Commissioned drift', href: '/drift', icon: ShieldAlert },
  ]),
  section('investigate', 'Investigate', [
    { id: 'traces', label: 'Traces', href: '/traces', icon: Network },
    { id: 'inspect', label: 'Message Inspector', href: '/inspect', icon: ScanSearch },
    { id: 'deviations', label: 'Deviations', href: '/deviations', icon: ShieldAlert },
    { id: 'query', label: 'Query', href: '/query', icon: Search },
  ]),
  section('operate', 'Operate', [
    { id: 'review', label: 'Review Queue', href: '/review', icon: ClipboardCheck },
    { id: 'circuit-breakers', label: 'Circuit Breakers', href: '/circuit-breakers', icon: Power },
  ]),
  section('workspace', 'Workspace', [
    { id: 'evidence', label: 'Evidence', href: '/evidence', icon: ShieldCheck },
    { id: 'reports', label: 'Reports', href: '/reports', icon: FileText },
    { id: 'analytics', label: 'Analytics', href: '/analytics', icon: BarChart3 },
    { id: 'network', label: 'Network intelligence', href: '/network', icon: ChartNetwork },
    { id: 'partners', label: 'Partners', href: '/partners', icon: Building2 },
    { id: 'vendor-comms', label: 'Vendor Comms', href: '/vendor-comms', icon: MessageSquare },
  ]),
];
