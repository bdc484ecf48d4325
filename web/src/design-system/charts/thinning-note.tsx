/**
 * The word a thinned chart gives: how many of the series' points it draws. A chart draws
 * at most a point or so per pixel, each column keeping its first, lowest, highest and
 * last point, so a long series is drawn from fewer points than it holds; this says so.
 */
export function thinningNote(shown: number, total: number): string | null {
  if (!(shown < total)) return null;
  return `Showing ${shown.toLocaleString()} of ${total.toLocaleString()} points`;
}

export function ThinningNote({ shown, total }: { shown: number; total: number }) {
  const note = thinningNote(shown, total);
  return note === null ? null : (
    <p data-slot="chart-thinning" className="text-desktop-xs text-text-tertiary">
      {note}
    </p>
  );
}
