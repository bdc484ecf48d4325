// The in-page half of the chart benchmark, run in Chromium and in the real window alike:
// it drives the bare chart page (web/src/design-system/charts/chart-kit.tsx) and times
// each change from the call to the second animation frame after the chart shows it,
// while a frame watcher notes the longest gap between frames (a main-thread task that
// long kept the page from painting).
export async function probeChart(switches) {
  const kit = window.__chartKit;
  const now = () => performance.now();
  const frame = () =>
    new Promise((resolve) => requestAnimationFrame(() => resolve()));
  const painted = async () => {
    await frame();
    await frame();
  };
  let longest = 0;
  let last = 0;
  let watching = true;
  const watch = () => {
    const t = now();
    longest = Math.max(longest, t - last);
    last = t;
    if (watching) requestAnimationFrame(watch);
  };
  const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.floor(sorted.length / 2)];
  };
  const until = async (check, what) => {
    for (let i = 0; i < 600; i += 1) {
      if (check()) return;
      await frame();
    }
    throw new Error(`the chart never showed ${what}`);
  };
  const shown = (days) => () =>
    document.querySelector("main")?.dataset.points === String(days * 1440) &&
    (days === 0 || document.querySelector(".recharts-line-curve") !== null);
  const show = async (days) => {
    const start = now();
    kit.show(days);
    await until(shown(days), `${days} days`);
    await painted();
    return now() - start;
  };
  const traveller = () =>
    document.querySelectorAll(".recharts-brush-traveller");
  // Drags the brush's left traveller to a share of the brush's width, as a pointer would.
  const drag = async (share) => {
    const brush = document
      .querySelector(".recharts-brush rect")
      .getBoundingClientRect();
    const handle = traveller()[0].getBoundingClientRect();
    const from = handle.x + handle.width / 2;
    const to = brush.x + brush.width * share;
    const y = handle.y + handle.height / 2;
    const position = () =>
      traveller()[0].querySelector("rect")?.getAttribute("x");
    const before = position();
    const start = now();
    const at = (x) => ({ bubbles: true, clientX: x, clientY: y, view: window });
    traveller()[0].dispatchEvent(new MouseEvent("mousedown", at(from)));
    for (let step = 1; step <= 4; step += 1) {
      window.dispatchEvent(
        new MouseEvent("mousemove", at(from + ((to - from) * step) / 4)),
      );
    }
    window.dispatchEvent(new MouseEvent("mouseup", at(to)));
    await until(
      () =>
        document.querySelector(".recharts-brush-texts")?.textContent !== before,
    );
    await painted();
    return now() - start;
  };

  for (const days of [1, 7, 30]) kit.prepare(days);
  await show(0);
  await show(1);
  await show(0);
  // The watch starts here, so the first gap it sees is not the series being made and the
  // warm-up draws above.
  last = now();
  requestAnimationFrame(watch);
  const oneDay = [];
  const thirtyDays = [];
  for (let run = 0; run < 5; run += 1) {
    await show(0);
    oneDay.push(await show(1));
    await show(0);
    thirtyDays.push(await show(30));
  }
  const replaced = [];
  for (let run = 0; run < switches; run += 1)
    replaced.push(await show(run % 2 === 0 ? 7 : 30));
  await show(30);
  const narrowed = [];
  for (let run = 0; run < switches / 2; run += 1) {
    narrowed.push(await drag(29 / 30));
    narrowed.push(await drag(0));
  }
  watching = false;
  return {
    oneDay: median(oneDay),
    thirtyDays: median(thirtyDays),
    replaced: median(replaced),
    narrowed: median(narrowed),
    longestFrameGap: longest,
  };
}
