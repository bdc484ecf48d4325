'use client';

import { Activity, Inbox, Settings } from 'lucide-react';
import { useState } from 'react';
import {
  ActionBar,
  ActivityTimeline,
  Badge,
  Button,
  Card,
  CardContent,
  CardDescription,
  CardHeader,
  CardTitle,
  Checkbox,
  DataTable,
  DensityMenu,
  Drawer,
  EditorSurface,
  EmptyState,
  ErrorState,
  EvidenceViewerShell,
  GlowAnimationWrapper,
  HelpTip,
  HighContrastToggle,
  InlinePeek,
  Input,
  Kbd,
  KpiStrip,
  ManagedByOrgChip,
  MetricCard,
  Modal,
  ModalFooter,
  ModuleHero,
  ObjectHeader,
  Popover,
  PopoverContent,
  PopoverTrigger,
  ProductMark,
  PropertyGrid,
  Radio,
  RadioGroup,
  Ribbon,
  Select,
  SelectGroup,
  SelectItem,
  SelectSeparator,
  Skeleton,
  SkeletonCard,
  SkeletonChart,
  Sparkline,
  StatusDot,
  Textarea,
  Toggle,
  ToolEmptyState,
  ToolHeader,
  ToolScreen,
  ToolSection,
  Tooltip,
  ToastProvider,
  useToast,
  type DataTableColumn,
  type Density,
} from '@/design-system';
import { KitExport } from './kit-export';

interface Feed {
  id: string;
  name: string;
  facility: string;
  errors: number;
}

const FEEDS: Feed[] = Array.from({ length: 30 }, (_, i) => ({
  id: `feed-${i + 1}`,
  name: `Feed ${String(i + 1).padStart(2, '0')}`,
  facility: ['North', 'South', 'East'][i % 3] ?? 'North',
  errors: (i * 7) % 11,
}));

const COLUMNS: DataTableColumn<Feed>[] = [
  { key: 'name', header: 'Name', sortable: true },
  { key: 'facility', header: 'Facility', sortable: true },
  { key: 'errors', header: 'Errors', sortable: true, numeric: true },
];

let highContrast = false;
const getHighContrast = () => highContrast;
const setHighContrast = (isOn: boolean) => {
  highContrast = isOn;
  if (isOn) document.documentElement.setAttribute('data-contrast', 'high');
  else document.documentElement.removeAttribute('data-contrast');
};

function ToastButtons() {
  const toast = useToast();
  return (
    <div className="flex gap-2">
      <Button
        variant="secondary"
        onClick={() => toast.success('Saved', { description: 'Your changes are stored.' })}
      >
        Show success toast
      </Button>
      <Button variant="secondary" onClick={() => toast.error('Upload failed', { duration: 0 })}>
        Show error toast
      </Button>
    </div>
  );
}

function Controls() {
  const [isModalOpen, setIsModalOpen] = useState(false);
  const [isDrawerOpen, setIsDrawerOpen] = useState(false);
  const [density, setDensity] = useState<Density>('default');
  const [choice, setChoice] = useState('hl7');
  const [feedType, setFeedType] = useState<string | undefined>(undefined);
  const [isOn, setIsOn] = useState(false);
  return (
    <ToolSection
      title="Controls"
      description="Every control of the kit"
      action={<HelpTip label="a control" content="Something you can press." />}
    >
      <div className="flex flex-wrap items-center gap-3">
        <Button onClick={() => setIsModalOpen(true)}>Open dialog</Button>
        <Button variant="secondary" onClick={() => setIsDrawerOpen(true)}>
          Open drawer
        </Button>
        <Button variant="ghost">Ghost</Button>
        <Button variant="danger">Delete</Button>
        <Button loading>Saving</Button>
        <Tooltip content="Refresh the list" shortcut="mod+r">
          <Button variant="secondary">Refresh</Button>
        </Tooltip>
        <Popover>
          <PopoverTrigger>
            <Button variant="secondary">Open popover</Button>
          </PopoverTrigger>
          <PopoverContent aria-label="Example popover">
            <p>Popover body</p>
            <Button size="sm">Inside popover</Button>
          </PopoverContent>
        </Popover>
        <DensityMenu value={density} onValueChange={setDensity} />
        <KitExport />
        <Kbd shortcut="mod+k" />
        <Badge>Info</Badge>
        <Badge variant="danger" size="sm">
          Critical
        </Badge>
        <ManagedByOrgChip sourcePath="/etc/corvane/policy.json" />
        <ProductMark product="norv" />
        <StatusDot status="healthy" pulse />
        <StatusDot status="down" size="sm" />
      </div>
      <div className="mt-4 grid max-w-xl gap-3">
        <Input aria-label="Host name" placeholder="Host" error="Host is required" />
        <Textarea aria-label="Note" showCharCount maxLength={200} autoResize />
        <Select ariaLabel="Feed type" value={feedType} onValueChange={setFeedType}>
          <SelectGroup label="Standards">
            <SelectItem value="hl7">HL7 v2</SelectItem>
            <SelectItem value="fhir">FHIR</SelectItem>
          </SelectGroup>
          <SelectSeparator />
          <SelectItem value="ncpdp">NCPDP</SelectItem>
        </Select>
        <Checkbox label="Acknowledge" />
        <RadioGroup aria-label="Protocol" value={choice} onValueChange={setChoice} orientation="horizontal">
          <Radio value="hl7" label="HL7" />
          <Radio value="fhir" label="FHIR" />
          <Radio value="ncpdp" label="NCPDP" />
        </RadioGroup>
        <Toggle label="Live updates" checked={isOn} onCheckedChange={setIsOn} />
        <HighContrastToggle getHighContrast={getHighContrast} setHighContrast={setHighContrast} />
        <ToastButtons />
      </div>
      <Modal
        open={isModalOpen}
        onOpenChange={setIsModalOpen}
        title="Confirm change"
        description="The interface restarts after saving."
      >
        <Input aria-label="Reason" placeholder="Reason" />
        <ModalFooter>
          <Button variant="secondary" onClick={() => setIsModalOpen(false)}>
            Cancel
          </Button>
          <Button onClick={() => setIsModalOpen(false)}>Save</Button>
        </ModalFooter>
      </Modal>
      <Drawer open={isDrawerOpen} onOpenChange={setIsDrawerOpen} title="Details">
        <p>Drawer body</p>
        <Button size="sm">Inside drawer</Button>
      </Drawer>
    </ToolSection>
  );
}

function DataDisplay() {
  const [opened, setOpened] = useState('none');
  return (
    <div className="grid gap-4">
      <KpiStrip
        tiles={[
          { id: 'm', label: 'Messages', value: '12,400', tone: 'accent', trend: [3, 5, 4, 6], lead: true },
          {
            id: 'e',
            label: 'Errors',
            value: '42',
            tone: 'danger',
            delta: { direction: 'up', value: '4', goodDirection: 'down' },
          },
          { id: 'w', label: 'Warnings', value: '7', tone: 'warning', hint: 'Last hour' },
          { id: 'h', label: 'Healthy', value: '18', tone: 'success', onClick: () => {} },
        ]}
      />
      <div className="grid grid-cols-3 gap-3">
        <MetricCard label="Latency" value="120" unit="ms" trend="up" sparklineData={[1, 3, 2, 5]} />
        <SkeletonCard />
        <SkeletonChart height={80} />
      </div>
      <Sparkline data={[1, 4, 2, 6, 3]} area baseline showEndDot />
      <Skeleton width={120} height={12} />
      <p data-testid="opened">{opened}</p>
      <DataTable
        data={FEEDS}
        columns={COLUMNS}
        filterable
        rowNumbers
        stickyFirstColumn
        zebra
        onRowOpen={(row) => setOpened(row.id)}
        renderExpandedRow={(row) => <p>Detail of {row.name}</p>}
      />
      <ObjectHeader
        breadcrumb="Interfaces / ADT"
        eyebrow="Interface"
        status={<Badge variant="success">Running</Badge>}
        title="ADT feed from the admissions system"
        metadata={<span>Owner: Integration team</span>}
        actions={<Button size="sm">Restart</Button>}
      />
      <PropertyGrid
        items={[
          { label: 'Port', value: '2575' },
          { label: 'Facility', value: '' },
          { label: 'Mode', value: 'MLLP' },
        ]}
      />
      <InlinePeek
        header="Message 42"
        actions={
          <Button size="sm" variant="ghost">
            Close
          </Button>
        }
      >
        MSH|^~\&amp;|ADT
      </InlinePeek>
      <EvidenceViewerShell
        title="Raw message"
        classification={<Badge variant="neutral">PHI</Badge>}
        footer="3 segments"
      >
        <pre className="p-2">MSH|^~\&amp;|ADT</pre>
      </EvidenceViewerShell>
      <ActivityTimeline
        items={[
          { id: '1', actor: 'Ana', action: 'Acknowledged the alert', detail: 'Known outage', time: '10:02' },
        ]}
      />
      <ActivityTimeline items={[]} />
      <GlowAnimationWrapper active>
        <Card>
          <CardHeader>
            <CardTitle>Card title</CardTitle>
            <CardDescription>Card description</CardDescription>
          </CardHeader>
          <CardContent>Card content</CardContent>
        </Card>
      </GlowAnimationWrapper>
      <EmptyState
        icon={<Inbox aria-hidden />}
        title="No alerts"
        description="Nothing needs attention."
        action={{ label: 'Refresh alerts', onClick: () => {} }}
        exampleChips={[{ label: 'severity:critical', onClick: () => {} }]}
        cliHint="norv alerts list --since 1h"
      />
      <ToolEmptyState
        icon={<Settings aria-hidden />}
        title="No sources"
        actionLabel="Add source"
        onAction={() => {}}
      />
      <EditorSurface
        title="Rule"
        toolbar={
          <Button size="sm" variant="ghost">
            Format
          </Button>
        }
        footer="Saved"
      >
        <pre className="p-2">when segment PID</pre>
      </EditorSurface>
      <ErrorState onRetry={() => {}} onCopyDiagnostics={() => {}} />
    </div>
  );
}

export function KitFixture() {
  return (
    <ToastProvider>
      <div className="h-full overflow-auto">
        <div data-testid="token-probe" className="bg-surface-panel text-text-secondary" />
        <div data-testid="light-probe" data-surface="light" className="bg-surface-panel text-status-error" />
        <div data-testid="alpha-probe" className="bg-status-error/10" />
        <div data-testid="accent-root" data-product-accent="cyan">
          <ToolScreen>
            <ToolHeader
              icon={<Activity aria-hidden size={16} />}
              title="Design kit"
              subtitle="Every component"
              status="Ready"
            />
            <ModuleHero
              eyebrow="Norv"
              title="Component kit"
              description="The controls and data displays of the console."
            />
            <Ribbon
              title="Ribbon"
              subtitle="Groups of tools"
              groups={[
                {
                  id: 'view',
                  label: 'View',
                  children: (
                    <Button size="sm" variant="ghost">
                      Zoom
                    </Button>
                  ),
                },
              ]}
              actions={<Button size="sm">Act</Button>}
            />
            <ActionBar>
              <Button size="sm" variant="secondary">
                Filter
              </Button>
            </ActionBar>
            <main className="grid gap-4 p-4">
              <Controls />
              <DataDisplay />
            </main>
          </ToolScreen>
        </div>
      </div>
    </ToastProvider>
  );
}
