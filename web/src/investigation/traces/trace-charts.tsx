'use client';

import type { TraceGap } from '@/client-core';
import { cn, displayText } from '@/design-system';
import {
  FLOW,
  TIMELINE,
  cutName,
  flowLayout,
  formatDuration,
  isFailed,
  isPassed,
  isSevereGap,
  timelineLayout,
  type TimedEvent,
} from './trace-model';

const ERROR = 'rgb(var(--status-error))';
const SUCCESS = 'rgb(var(--status-success))';
const ACCENT = 'rgb(var(--accent-brand))';
const TERTIARY = 'rgb(var(--text-tertiary))';
const AMBER = '#f59e0b';
const MINT = '#34d399';

function dotColor(status: string): string {
  if (isPassed(status)) return SUCCESS;
  if (isFailed(status)) return ERROR;
  if (status.toLowerCase() === 'warning') return ACCENT;
  return TERTIARY;
}

export function GapCard({ gap }: { gap: TraceGap }) {
  const severe = isSevereGap(gap);
  const arrived = gap.elapsedMs !== null && gap.elapsedMs !== undefined;
  return (
    <article
      data-severe={severe || undefined}
      className={cn(
        'rounded-surface border p-3',
        severe ? 'border-status-error/50 bg-status-error/8' : 'border-accent-brand/40 bg-accent-brand/8',
      )}
    >
      <h3 className={cn('font-semibold', severe ? 'text-status-error' : 'text-accent-brand')}>
        {gap.sequenceName}: missing {gap.expectedStep}
      </h3>
      <p className="text-desktop-sm text-text-secondary">
        Expected after {gap.afterStep} within {formatDuration(gap.maxLatencyMs)}
        {gap.expectedInterface ? ` on ${gap.expectedInterface}` : ''}.
      </p>
      <p className="mt-1 text-desktop-xs text-text-tertiary">
        {arrived
          ? `Arrived in ${formatDuration(gap.elapsedMs as number)} (${formatDuration(gap.maxLatencyMs)} limit)`
          : 'Not received'}
      </p>
    </article>
  );
}

export function TraceTimeline({
  events,
  gaps,
}: {
  events: readonly TimedEvent[];
  gaps: readonly TraceGap[];
}) {
  const layout = timelineLayout(events);
  const laneOf = (name: string) => layout.lanes.indexOf(name);
  return (
    <div className="overflow-x-auto">
      <svg
        role="img"
        aria-label="Patient trace timeline"
        viewBox={`0 0 ${TIMELINE.width} ${layout.height}`}
        className="w-full min-w-[640px]"
      >
        {layout.lanes.map((lane, index) => (
          <g key={lane}>
            <rect
              x={0}
              y={TIMELINE.top + TIMELINE.lane * index}
              width={TIMELINE.width}
              height={TIMELINE.lane}
              fill={index % 2 === 0 ? 'rgb(var(--text-primary) / 0.03)' : 'rgb(var(--text-primary) / 0.06)'}
            />
            <text x={12} y={layout.y(index) + 4} fontSize={11} fill="rgb(var(--text-secondary))">
              {cutName(lane, 22, 20)}
            </text>
          </g>
        ))}
        {events.slice(1).map((event, index) => {
          const previous = events[index]!;
          return (
            <line
              key={`link-${index}`}
              x1={layout.x(previous.time)}
              y1={layout.y(laneOf(previous.interfaceName))}
              x2={layout.x(event.time)}
              y2={layout.y(laneOf(event.interfaceName))}
              stroke={AMBER}
              strokeOpacity={0.24}
              strokeWidth={1.5}
              strokeDasharray={previous.interfaceName !== event.interfaceName ? '4 3' : undefined}
            />
          );
        })}
        {gaps.map((gap, index) => {
          const anchor = events.find(
            (event) => event.messageType.toLowerCase() === gap.afterStep.toLowerCase(),
          );
          if (!anchor) return null;
          const x = layout.x(anchor.time);
          const y = layout.y(laneOf(anchor.interfaceName));
          return (
            <g key={`gap-${index}`} data-gap={gap.expectedStep}>
              <text x={x + 12} y={y - 8} fontSize={10} fontWeight="bold" fill={ERROR}>
                {displayText(gap.expectedStep)}
              </text>
              <line x1={x + 8} y1={y} x2={x + 54} y2={y} stroke={ERROR} strokeDasharray="4 3" />
            </g>
          );
        })}
        {events.map((event, index) => (
          <circle
            key={`event-${index}`}
            cx={layout.x(event.time)}
            cy={layout.y(laneOf(event.interfaceName))}
            r={6}
            fill={dotColor(event.validationStatus)}
          >
            <title>
              {`${event.messageType} — ${new Date(event.time).toLocaleTimeString()} — ${event.validationStatus}${
                event.controlId ? ` — ${event.controlId}` : ''
              }`}
            </title>
          </circle>
        ))}
      </svg>
    </div>
  );
}

export function TraceFlowMap({ events }: { events: readonly TimedEvent[] }) {
  const flow = flowLayout(events);
  if (!flow) {
    return (
      <p className="text-desktop-sm text-text-secondary">
        Sankey flow requires messages across at least 2 interfaces.
      </p>
    );
  }
  const largest = Math.max(1, ...flow.links.map((link) => link.count));
  const node = (id: string) => flow.nodes.find((entry) => entry.id === id)!;
  const middle = FLOW.nodeY + FLOW.nodeHeight / 2;
  return (
    <div className="overflow-x-auto">
      <svg
        role="img"
        aria-label="Message flow diagram"
        viewBox={`0 0 ${FLOW.width} ${FLOW.height}`}
        className="w-full min-w-[420px]"
      >
        {flow.links.map((link) => {
          const x1 = node(link.from).x + FLOW.nodeWidth;
          const x2 = node(link.to).x;
          const midX = (x1 + x2) / 2;
          const share = link.passed / link.count;
          const color = share >= 0.95 ? MINT : share >= 0.9 ? AMBER : ERROR;
          return (
            <g key={`${link.from}>${link.to}`} data-link={`${link.from}>${link.to}`}>
              <path
                d={`M ${x1} ${middle} C ${midX} ${middle}, ${midX} ${middle}, ${x2} ${middle}`}
                fill="none"
                stroke={color}
                strokeOpacity={0.6}
                strokeWidth={Math.max(4, (link.count / largest) * 20)}
              />
              <text
                x={midX}
                y={middle - 14}
                textAnchor="middle"
                fontSize={11}
                fill="rgb(var(--text-secondary))"
              >
                {`${link.count} msg${link.count === 1 ? '' : 's'}`}
              </text>
            </g>
          );
        })}
        {flow.nodes.map((entry, index) => (
          <g key={entry.id}>
            <rect
              x={entry.x}
              y={FLOW.nodeY}
              width={FLOW.nodeWidth}
              height={FLOW.nodeHeight}
              rx={3}
              fill="rgb(var(--accent-brand))"
            />
            <text
              x={
                index === 0
                  ? entry.x
                  : index === flow.nodes.length - 1
                    ? entry.x + FLOW.nodeWidth
                    : entry.x + FLOW.nodeWidth / 2
              }
              y={FLOW.nodeY + FLOW.nodeHeight + 18}
              textAnchor={index === 0 ? 'start' : index === flow.nodes.length - 1 ? 'end' : 'middle'}
              fontSize={11}
              fill="rgb(var(--text-secondary))"
            >
              {cutName(entry.name, 18, 16)}
            </text>
          </g>
        ))}
      </svg>
    </div>
  );
}
