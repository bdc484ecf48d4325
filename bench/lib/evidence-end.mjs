// What the evidence benchmark reads in the page after pressing Wrap, in Chromium and in the
// real window, and how it reports it.

/**
 * Whether the raw view stands at its end, and whether the message's last characters are
 * drawn (`__benchLastCharacters`: the last characters as drawn, a folded run as its label).
 */
export function endState() {
  const box = document.querySelector('[data-testid="hl7-raw"], [data-testid="evidence-raw"]');
  const text = (box.querySelector('[data-slot="plain-text"]') ?? box).textContent ?? "";
  return {
    stays: box.scrollTop + box.clientHeight >= box.scrollHeight - 2,
    scrollTop: Math.round(box.scrollTop),
    lastDrawn: text.endsWith(window.__benchLastCharacters ?? "\u0000"),
  };
}

// A page that stands still longer than this is reported as not answering, not waited on.
const ANSWER_LIMIT_MS = 60_000;

/** `promise`, or an error once the page has not answered within the limit. */
export function answered(promise, what) {
  let timer;
  const limit = new Promise((_, reject) => {
    timer = setTimeout(
      () => reject(new Error(`the page did not answer for over ${ANSWER_LIMIT_MS / 1000} s ${what}`)),
      ANSWER_LIMIT_MS,
    );
  });
  return Promise.race([promise, limit]).finally(() => clearTimeout(timer));
}

/** Narrows the raw view's box to seven tenths of its width, as a resize of the window would. */
export function narrowView() {
  const box = document.querySelector('[data-testid="hl7-raw"], [data-testid="evidence-raw"]');
  box.style.width = `${Math.round(box.getBoundingClientRect().width * 0.7)}px`;
}

/** The Wrap figures as a line of the report. */
export function wrapLine(wrapped, taskTargetMs) {
  const ms = (value) => (value === undefined ? "not reached" : `${value.toFixed(0)} ms`);
  const { wrapTask, endTask, resizeTask, unwrapTask, stays, scrollTop, lastDrawn, failure } = wrapped;
  const place =
    stays === undefined
      ? ""
      : `, a second later ${stays ? "still at the end" : `at ${scrollTop} px, not the end`}, ` +
        `last characters ${lastDrawn ? "drawn" : "not drawn"}`;
  const isMet =
    failure === undefined &&
    Math.max(wrapTask, endTask, resizeTask, unwrapTask) <= taskTargetMs &&
    stays &&
    lastDrawn;
  return (
    `Wrap pressed: longest ${ms(wrapTask)}; scrolled to the end: ${ms(endTask)}${place}; ` +
    `view narrowed: ${ms(resizeTask)}; Wrap turned off at the start: ${ms(unwrapTask)}` +
    `${failure ? `; ${failure}` : ""} (${isMet ? "met" : "not met"})`
  );
}

