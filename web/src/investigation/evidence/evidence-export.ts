import type { ImpactReport } from '@/client-core';

export const DEFAULT_EXPOSURE_PER_INSTALL = 2500;

const usd = new Intl.NumberFormat('en-US', {
  style: 'currency',
  currency: 'USD',
  minimumFractionDigits: 0,
  maximumFractionDigits: 0,
});
const grouped = new Intl.NumberFormat('en-US');

export function formatUsd(amount: number): string {
  return usd.format(amount);
}

export function formatCount(count: number): string {
  return grouped.format(count);
}

/** The per-install amount from the field's text: not a number or negative counts as 0. */
export function exposureAmount(entry: string): number {
  const amount = Number(entry);
  return Number.isFinite(amount) && amount > 0 ? amount : 0;
}

export function reportExposure(report: ImpactReport, perInstall: number): number {
  return Math.max(0, report.affectedInstallations) * Math.max(0, perInstall);
}

export function totalExposure(reports: readonly ImpactReport[], perInstall: number): number {
  return reports.reduce((sum, report) => sum + reportExposure(report, perInstall), 0);
}

/** Today's date in UTC as YYYY-MM-DD, as the export file names carry it. */
export function evidenceFileName(extension: 'csv' | 'html', now: Date = new Date()): string {
  return `norv-evidence-${now.toISOString().slice(0, 10)}.${extension}`;
}

export function localDate(iso: string): string {
  const time = Date.parse(iso);
  return Number.isFinite(time) ? new Date(time).toLocaleDateString() : '—';
}

// A spreadsheet reads a cell starting with one of these as a formula, also after leading
// blanks or no-break spaces, which it trims; the apostrophe keeps it text.
const FORMULA_START = /^(?:[\t\r]|\s*[=+\-@])/;

// Some spreadsheets split cells at ";" as well as ",", so a field holding one is quoted too:
// "x;=1+1" then stays one text cell instead of leaving "=1+1" to start a cell of its own.
const NEEDS_QUOTES = /[",;\n\r]/;

export function csvField(value: string | number): string {
  let text = String(value);
  if (FORMULA_START.test(text)) text = `'${text}`;
  return NEEDS_QUOTES.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

export const CSV_HEADER =
  'id,vendor,version,severity,affectedInstallations,affectedPercentage,estimatedExposureUsd,firstObserved,lastObserved,changeCount,recommendedAction';

export function evidenceCsv(reports: readonly ImpactReport[], perInstall: number): string {
  const lines = [CSV_HEADER];
  for (const report of reports) {
    lines.push(
      [
        report.id,
        report.vendor,
        report.version,
        report.severity,
        report.affectedInstallations,
        report.affectedPercentage.toFixed(1),
        reportExposure(report, perInstall),
        report.firstObserved,
        report.lastObserved,
        report.changes.length,
        report.recommendedAction,
      ]
        .map(csvField)
        .join(','),
    );
  }
  lines.push(
    [
      'NOTE',
      `Estimated exposure = affected installations × ${formatUsd(perInstall)} assumed per-installation cost. Derived figure — not engine-measured.`,
    ]
      .map(csvField)
      .join(','),
  );
  return lines.join('\n');
}

const HTML_ESCAPES: Record<string, string> = {
  '&': '&amp;',
  '<': '&lt;',
  '>': '&gt;',
  '"': '&quot;',
  "'": '&#39;',
};

export function escapeHtml(text: string | number): string {
  return String(text).replace(/[&<>"']/g, (character) => HTML_ESCAPES[character] ?? character);
}

const STYLE = `
  body { font-family: system-ui, -apple-system, "Segoe UI", Roboto, "Helvetica Neue", Arial, sans-serif; color: #111827; background: #ffffff; margin: 2rem; }
  h1 { font-size: 1.5rem; margin: 0 0 0.25rem; }
  .meta { color: #6b7280; font-size: 0.875rem; margin-bottom: 1.5rem; }
  .summary { display: flex; gap: 1rem; margin-bottom: 1.5rem; }
  .box { background: #f3f4f6; border-radius: 6px; padding: 0.75rem 1rem; min-width: 10rem; }
  .box .label { color: #6b7280; font-size: 0.75rem; text-transform: uppercase; }
  .box .value { font-size: 1.25rem; font-weight: 600; }
  table { width: 100%; border-collapse: collapse; font-size: 0.875rem; }
  th { text-align: left; text-transform: uppercase; font-size: 0.7rem; color: #6b7280; padding: 0.5rem; border-bottom: 1px solid #e5e7eb; }
  td { padding: 0.5rem; border-bottom: 1px solid #f3f4f6; vertical-align: top; }
  td.num { text-align: right; font-variant-numeric: tabular-nums; }
  .version { color: #9ca3af; font-size: 0.75rem; margin-left: 0.25rem; }
  .sev { border-radius: 9999px; padding: 0.1rem 0.5rem; font-size: 0.75rem; background: #f3f4f6; color: #374151; }
  .sev-critical { background: #fee2e2; color: #b91c1c; }
  .sev-high { background: #ffedd5; color: #c2410c; }
  .sev-medium { background: #fef9c3; color: #a16207; }
  .sev-low { background: #e0f2fe; color: #0369a1; }
  .empty { color: #6b7280; font-style: italic; }
  .note { color: #6b7280; font-size: 0.75rem; margin-top: 2rem; padding-top: 1rem; border-top: 1px solid #e5e7eb; }
`;

export function evidenceHtml(
  reports: readonly ImpactReport[],
  perInstall: number,
  now: Date = new Date(),
): string {
  const count = reports.length;
  const rows = reports
    .map((report) => {
      const severity = report.severity.toLowerCase();
      return `<tr>
  <td>${escapeHtml(report.vendor)}<span class="version">${escapeHtml(report.version)}</span></td>
  <td><span class="sev sev-${escapeHtml(severity)}">${escapeHtml(severity)}</span></td>
  <td class="num">${escapeHtml(formatCount(report.affectedInstallations))}</td>
  <td class="num">${escapeHtml(report.affectedPercentage.toFixed(1))}%</td>
  <td class="num">${escapeHtml(formatUsd(reportExposure(report, perInstall)))}</td>
  <td>${escapeHtml(localDate(report.firstObserved))}</td>
  <td>${escapeHtml(report.recommendedAction)}</td>
</tr>`;
    })
    .join('\n');
  const body =
    count === 0
      ? '<p class="empty">No impact reports recorded. Norv surfaces a first-catch here once the network detects a vendor upgrade impact.</p>'
      : `<table>
<thead><tr><th>Vendor</th><th>Severity</th><th>Installs affected</th><th>% network</th><th>Est. exposure</th><th>First observed</th><th>Recommended action</th></tr></thead>
<tbody>
${rows}
</tbody>
</table>`;
  return `<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'">
<title>Norv — First-Catch Evidence</title>
<style>${STYLE}</style>
</head>
<body>
<h1>Norv — First-Catch Evidence</h1>
<p class="meta">Generated ${escapeHtml(now.toISOString())} · ${count} impact report${count === 1 ? '' : 's'}</p>
<div class="summary">
  <div class="box"><div class="label">Reports</div><div class="value">${count}</div></div>
  <div class="box"><div class="label">Estimated exposure</div><div class="value">${escapeHtml(formatUsd(totalExposure(reports, perInstall)))}</div></div>
</div>
${body}
<p class="note">Estimated exposure is a derived figure: affected installations × ${escapeHtml(formatUsd(perInstall))} assumed per-installation incident cost. It is not an engine-measured value; adjust the per-installation assumption to fit the pilot's own incident economics.</p>
</body>
</html>
`;
}
