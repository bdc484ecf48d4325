import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type * as ClientCore from '@/client-core';
import type { BridgeEnvelope, ImpactReport } from '@/client-core';
import { EvidenceScreen, VendorCommsScreen, VendorCommunicationList } from '@/investigation';
import { csvField, evidenceCsv, evidenceFileName, evidenceHtml, exposureAmount } from './evidence-export';

// Screens render many rows; give them room on a busy machine.
vi.setConfig({ testTimeout: 20_000 });

const api = vi.hoisted(() => ({
  getImpactReports: vi.fn(),
  getHealingAudit: vi.fn(),
  saveCsv: vi.fn(),
  saveBlob: vi.fn(),
}));
vi.mock('@/client-core', async (importOriginal) => ({
  ...(await importOriginal<typeof ClientCore>()),
  ...api,
}));

const report = (overrides: Partial<ImpactReport> = {}): ImpactReport => ({
  id: 'impact-1',
  vendor: 'Epic',
  version: '2026.11',
  severity: 'high',
  affectedInstallations: 14,
  affectedPercentage: 8.25,
  firstObserved: '2026-01-01T00:00:00Z',
  lastObserved: '2026-01-02T00:00:00Z',
  changes: [{}, {}],
  recommendedAction: 'Default RXE.2',
  ...overrides,
});

const HOSTILE = report({
  id: 'impact-9',
  vendor: 'Acme, <b onmouseover="x">Labs</b>',
  severity: 'high" onclick="alert(1)',
  recommendedAction: '=HYPERLINK("http://evil","click")',
});

describe('the evidence exports', () => {
  it('writes the CSV with quoting, formula guards and the quoted note', () => {
    const lines = evidenceCsv([report(), HOSTILE], 2500).split('\n');
    expect(lines[0]).toBe(
      'id,vendor,version,severity,affectedInstallations,affectedPercentage,estimatedExposureUsd,firstObserved,lastObserved,changeCount,recommendedAction',
    );
    expect(lines[1]).toBe(
      'impact-1,Epic,2026.11,high,14,8.3,35000,2026-01-01T00:00:00Z,2026-01-02T00:00:00Z,2,Default RXE.2',
    );
    expect(lines[2]).toContain('"Acme, <b onmouseover=""x"">Labs</b>"');
    expect(lines[2]?.endsWith(`"'=HYPERLINK(""http://evil"",""click"")"`)).toBe(true);
    expect(lines[3]).toBe(
      'NOTE,"Estimated exposure = affected installations × $2,500 assumed per-installation cost. Derived figure — not engine-measured."',
    );
    expect(lines).toHaveLength(4);
  });

  it.each([
    ['=1+1', "'=1+1"],
    ['+31', "'+31"],
    ['-5', "'-5"],
    ['@SUM(A1)', "'@SUM(A1)"],
    ['\tx', "'\tx"],
    ['\rx', `"'\rx"`],
    [' =1+1', "' =1+1"],
    ['\u00a0=1+1', "'\u00a0=1+1"],
    ['  \u00a0@SUM(A1)', "'  \u00a0@SUM(A1)"],
    ['x;=1+1', '"x;=1+1"'],
    ['a = b', 'a = b'],
    ['plain', 'plain'],
  ])('guards the cell %j', (value, cell) => expect(csvField(value)).toBe(cell));

  it('escapes every data text in the HTML and loads nothing from outside', () => {
    const html = evidenceHtml([HOSTILE], 2500, new Date('2026-03-01T00:00:00Z'));
    expect(html).toContain('Acme, &lt;b onmouseover=&quot;x&quot;&gt;Labs&lt;/b&gt;');
    expect(html).toContain('class="sev sev-high&quot; onclick=&quot;alert(1)"');
    expect(html).not.toMatch(/<script|<b |onclick="|src=|href=|@import|url\(/);
    expect(html).toContain('Generated 2026-03-01T00:00:00.000Z · 1 impact report</p>');
    expect(evidenceHtml([], 0)).toContain('No impact reports recorded.');
  });

  it('names files by the UTC date and counts unusable amounts as 0', () => {
    // 23:30 on 31 December, five hours west of UTC, is already 1 January in UTC.
    expect(evidenceFileName('csv', new Date('2026-12-31T23:30:00-05:00'))).toBe(
      'norv-evidence-2027-01-01.csv',
    );
    expect([
      exposureAmount('-100'),
      exposureAmount('abc'),
      exposureAmount(''),
      exposureAmount('500'),
    ]).toEqual([0, 0, 0, 500]);
  });
});

const ok = <T,>(data: T): BridgeEnvelope<T> => ({ success: true, data });
const failed = (code: string, message = 'boom'): BridgeEnvelope<never> => ({
  success: false,
  error: { code, message },
});

const AUDIT = {
  id: 'a1',
  timestamp: '2026-01-01T00:00:00Z',
  action: 'Approved',
  ruleId: 'rule-1',
  actor: 'ana',
};

describe('EvidenceScreen', () => {
  beforeEach(() => {
    api.getImpactReports.mockResolvedValue(ok({ records: [report(), HOSTILE], skipped: 0 }));
    api.getHealingAudit.mockResolvedValue(ok({ records: [AUDIT], skipped: 0 }));
  });

  it('prices the reports, exports both files and says where they went', async () => {
    const user = userEvent.setup({ delay: null });
    render(<EvidenceScreen />);
    expect(await screen.findByText('$70,000')).toBeInTheDocument();
    await user.clear(screen.getByRole('spinbutton'));
    await user.type(screen.getByRole('spinbutton'), '-100');
    expect(screen.getAllByText('$0').length).toBeGreaterThan(2);
    api.saveCsv.mockResolvedValue({
      status: 'saved',
      fileName: 'norv-evidence-x.csv',
      path: '/home/ana/Downloads/norv-evidence-x.csv',
    });
    api.saveBlob.mockResolvedValue({ status: 'failed', message: 'Disk full' });
    await user.click(screen.getByRole('button', { name: 'CSV' }));
    expect(api.saveCsv).toHaveBeenCalledWith(
      expect.stringContaining('NOTE'),
      expect.stringMatching(/^norv-evidence-\d{4}-\d\d-\d\d\.csv$/),
    );
    expect(
      await screen.findByText('Saved norv-evidence-x.csv to /home/ana/Downloads/norv-evidence-x.csv.'),
    ).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'HTML' }));
    const [blob, name] = api.saveBlob.mock.lastCall as [Blob, string];
    expect(await screen.findByText(/^Could not save norv-evidence-.*\.html: Disk full$/)).toBeInTheDocument();
    expect(blob.type).toBe('text/html');
    expect(name).toMatch(/\.html$/);
    expect(screen.getByText('—')).toBeInTheDocument();
  });

  it.each([
    [
      'unreachable',
      () => api.getImpactReports.mockRejectedValue(new Error('down')),
      "Can't reach Norv. Start the local Bridge",
    ],
    [
      'another failure',
      () => api.getImpactReports.mockResolvedValue(failed('MALFORMED_RESPONSE', 'Bad answer')),
      'Impact reports unavailable',
    ],
    [
      'no reports',
      () => api.getImpactReports.mockResolvedValue(ok({ records: [], skipped: 0 })),
      'No first-catch evidence yet',
    ],
    [
      'audit down',
      () => api.getHealingAudit.mockResolvedValue(failed('NETWORK_ERROR')),
      'Remediation audit trail unavailable',
    ],
  ])('shows %s', async (_label, arrange, text) => {
    arrange();
    render(<EvidenceScreen />);
    expect(await screen.findByText(new RegExp(text))).toBeInTheDocument();
  });

  it.each([
    [
      'an impact report',
      () => api.getImpactReports.mockResolvedValue(ok({ records: [report(), HOSTILE], skipped: 1 })),
      '1 impact report could not be read and is left out.',
    ],
    [
      'an audit record',
      () => api.getHealingAudit.mockResolvedValue(ok({ records: [AUDIT], skipped: 2 })),
      '2 audit records could not be read and are left out.',
    ],
  ])('lists the good records and notes %s that could not be read', async (_label, arrange, note) => {
    arrange();
    render(<EvidenceScreen />);
    expect(await screen.findByText(note)).toBeInTheDocument();
    expect(screen.getByText('$70,000')).toBeInTheDocument();
    expect(screen.getByText('rule-1')).toBeInTheDocument();
  });

  it('retries after a failure other than an unreachable Bridge', async () => {
    api.getImpactReports.mockResolvedValueOnce(failed('HTTP_ERROR', 'Bad gateway'));
    const user = userEvent.setup({ delay: null });
    render(<EvidenceScreen />);
    expect(await screen.findByText('Bad gateway')).toBeInTheDocument();
    expect(screen.queryByText(/Nothing is fabricated/)).not.toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'CSV' })).toBeDisabled();
    await user.click(screen.getByRole('button', { name: 'Retry' }));
    expect(await screen.findByText('$70,000')).toBeInTheDocument();
  });
});

describe('vendor communications', () => {
  it('shows the empty state without a source', () => {
    render(<VendorCommsScreen />);
    expect(screen.getByText('No vendor communications')).toBeInTheDocument();
  });

  it('lists communications, opens one at a time and sends drafts without toggling', async () => {
    const onSend = vi.fn();
    const user = userEvent.setup({ delay: null });
    render(
      <VendorCommunicationList
        onSend={onSend}
        communications={[
          {
            id: 'c1',
            vendorContact: 'Epic TS',
            draftSubject: 'RXE-2 empty',
            draftBody: 'Line 1\nLine 2',
            status: 'Draft',
          },
          {
            id: 'c2',
            vendorContact: 'Lab IT',
            draftSubject: 'Units',
            draftBody: 'b',
            status: 'ResponseReceived',
            responseNotes: 'Fixed in 2.3',
          },
          { id: 'c3', vendorContact: '<b>Odd</b>', draftSubject: 's', draftBody: 'b', status: 'Archived' },
        ]}
      />,
    );
    const rows = screen.getAllByRole('button', { expanded: false });
    expect(within(rows[1]!).getByText('Response Received')).toBeInTheDocument();
    expect(within(rows[1]!).getByLabelText('Response received')).toBeInTheDocument();
    expect(within(rows[2]!).getByText('Draft')).toBeInTheDocument();
    expect(screen.getByText('<b>Odd</b>')).toBeInTheDocument();
    await user.click(screen.getAllByRole('button', { name: 'Send' })[0]!);
    expect(onSend).toHaveBeenCalledWith('c1');
    expect(screen.queryByText('Body')).not.toBeInTheDocument();
    await user.click(rows[1]!);
    expect(screen.getByText('Fixed in 2.3')).toBeInTheDocument();
    await user.click(rows[0]!);
    expect(screen.queryByText('Fixed in 2.3')).not.toBeInTheDocument();
    expect(screen.getByText(/Line 1/)).toBeInTheDocument();
  });
});
