export interface ActivityItem {
  id: string;
  label: string;
  route: string;
  /** A lucide icon name. */
  icon: string;
}

export interface ActivitySection {
  id: string;
  label: string;
  glyph: string;
  items: ActivityItem[];
}

const section = (id: string, label: string, items: ActivityItem[]): ActivitySection => ({
  id,
  label,
  glyph: id,
  items,
});

/** This product's activity bar, in order. */
export const NORV_ACTIVITY_SECTIONS: readonly ActivitySection[] = [
  section('monitor', 'Monitor', [
    { id: 'dashboards', label: 'Dashboards', route: '/dashboards', icon: 'layout-dashboard' },
    { id: 'sources', label: 'Sources', route: '/sources', icon: 'radio' },
    { id: 'metrics', label: 'Metrics', route: '/metrics', icon: 'gauge' },
    { id: 'alerts', label: 'Alerts', route: '/alerts', icon: 'triangle-alert' },
    { id: 'silences', label: 'Silences', route: '/silences', icon: 'bell-off' },
    { id: 'drift', label: 'Commissioned drift', route: '/drift', icon: 'shield-alert' },
  ]),
  section('investigate', 'Investigate', [
    { id: 'traces', label: 'Traces', route: '/traces', icon: 'network' },
    { id: 'inspect', label: 'Message Inspector', route: '/inspect', icon: 'scan-search' },
    { id: 'deviations', label: 'Deviations', route: '/deviations', icon: 'shield-alert' },
    { id: 'query', label: 'Query', route: '/query', icon: 'search' },
  ]),
  section('operate', 'Operate', [
    { id: 'review', label: 'Review Queue', route: '/review', icon: 'clipboard-check' },
    { id: 'circuit-breakers', label: 'Circuit Breakers', route: '/circuit-breakers', icon: 'power' },
  ]),
  section('workspace', 'Workspace', [
    { id: 'evidence', label: 'Evidence', route: '/evidence', icon: 'shield-check' },
    { id: 'reports', label: 'Reports', route: '/reports', icon: 'file-text' },
    { id: 'analytics', label: 'Analytics', route: '/analytics', icon: 'bar-chart-3' },
    { id: 'network', label: 'Network intelligence', route: '/network', icon: 'chart-network' },
    { id: 'partners', label: 'Partners', route: '/partners', icon: 'building-2' },
    { id: 'vendor-comms', label: 'Vendor Comms', route: '/vendor-comms', icon: 'message-square' },
  ]),
];
