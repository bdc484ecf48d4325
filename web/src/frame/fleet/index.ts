export { HomeOverviewPage, OVERVIEW_PANE_KEY, OVERVIEW_REFRESH_MS } from './home-overview-page';
export { InterfaceHealthCard, type InterfaceHealthCardProps } from './interface-health-card';
export { MonitoringTopology } from './monitoring-topology';
export { buildTopology, statusLineColour, type TopologyNode, type TopologyNodeData } from './topology-model';
export {
  filterInterfaces,
  formatAge,
  routeLabel,
  statusWord,
  summarizeFleet,
  type FleetSummary,
  type StatusFilter,
} from './fleet-model';
export { prefetchInterfaces } from './interface-prefetch';
export { useStoreWhileVisible } from './use-page-visibility';
