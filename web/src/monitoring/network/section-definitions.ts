import type {
  AlertHistoryReport,
  CodeDistributionReport,
  DiurnalProfileReport,
  DriftTimelineReport,
  MessageMixReport,
  ThroughputReport,
} from '@/client-core';
import type { SectionSpec } from './network-section';

export const THROUGHPUT: SectionSpec<ThroughputReport> = {
  id: 'throughput',
  title: 'Throughput per interface',
  text: 'What arrived, what failed validation, and how many hours of the window carried traffic.',
  isEmpty: (data) => data.interfaces.length === 0,
  emptyTitle: 'No interface recorded a bucket in this window',
  emptyDescription:
    'The metrics store writes a bucket when a message is processed. An interface that has not been watched yet, or that received nothing in the window, has no row here — which is not the same as an interface that failed.',
};

export const ALERTS: SectionSpec<AlertHistoryReport> = {
  id: 'alerts',
  title: 'Alert history per interface x kind',
  text: 'What was raised in the window, and how many episodes of each kind stand behind it.',
  isEmpty: (data) => data.interfaces.length === 0,
  emptyTitle: 'No alerts in this window',
  emptyDescription:
    'An interface with no alert row was either quiet or clean in the window; the throughput section above says which.',
};

export const DIURNAL: SectionSpec<DiurnalProfileReport> = {
  id: 'diurnal',
  title: 'Diurnal volume profile',
  text: 'The shape of a normal day per interface, averaged across the days observed.',
  isEmpty: (data) => data.interfaces.length === 0,
  emptyTitle: 'No hourly buckets to profile',
  emptyDescription:
    'A diurnal profile needs hourly buckets across several days; an interface watched for less than a day has none yet.',
};

export const MESSAGE_MIX: SectionSpec<MessageMixReport> = {
  id: 'message-mix',
  title: 'Message-mix, cumulative share',
  text: 'Which message types an interface has carried since its learner started — a total, not a trend.',
  isEmpty: (data) => data.interfaces.length === 0,
  emptyTitle: 'No learned message types yet',
  emptyDescription:
    'The field-shape store fills as the learner observes traffic. An interface that has not been watched has no mix — which is not the same as an interface carrying nothing.',
};

export const DRIFT: SectionSpec<DriftTimelineReport> = {
  id: 'drift',
  title: 'Drift timeline per interface',
  text: 'Patterns first seen inside the window, the drift alerts raised on them, and the leaves that can no longer see new ones.',
  isEmpty: (data) =>
    data.newTokens.length === 0 && data.driftAlerts.length === 0 && data.mutedLeaves.length === 0,
  emptyTitle: 'No new patterns in this window',
  emptyDescription:
    'Nothing new was observed on this pair, and no leaf is at its token cap — so this reads as no drift rather than as drift that could not be seen.',
};

export const CODE_DISTRIBUTION: SectionSpec<CodeDistributionReport> = {
  id: 'code-distribution',
  title: 'Coded-value distribution',
  text: 'What codes this interface carries on one allowlisted leaf. Interface data-quality assurance — what the feed carries, not what care is delivered.',
  isEmpty: (data) => data.entries.length === 0,
  emptyTitle: 'No values learned on this leaf',
  emptyDescription:
    'This pair has no observed values on the selected leaf — the segment may not be sent on this interface at all.',
};

export const PICK_PAIR = 'Pick one interface and one message type';
export const DRIFT_PICK =
  'The field-shape store is keyed on the pair, so the drift timeline answers for one at a time. Selecting a row in the message-mix table above fills the message type in.';
export const CODES_PICK =
  'Coded-value distributions are per interface and message type. There is no per-provider or per-patient view of this data, and no leaf outside the allowlist: the store has no person dimension to group by and the server serves no generic leaf query.';
