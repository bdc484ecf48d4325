// The in-page half of the large-answers benchmark, run in Chromium and in the real window
// alike. Each function is sent into the page as its source text, so it uses nothing from
// outside itself.

/**
 * Installs a heartbeat: a timer asked for every 4 ms notes the longest the page's main
 * thread kept it waiting (WebKit reports no long tasks, so this is the measure both
 * engines share). `window.__benchBeat.start()` begins a new measure.
 */
export function installBeat() {
  if (window.__benchBeat) return;
  window.__benchBeat = {
    last: performance.now(),
    longest: 0,
    start() {
      this.last = performance.now();
      this.longest = 0;
    },
  };
  const beat = () => {
    const now = performance.now();
    const state = window.__benchBeat;
    state.longest = Math.max(state.longest, now - state.last);
    state.last = now;
    setTimeout(beat, 4);
  };
  beat();
}

/**
 * Whether the interface chooser offers at least `atLeast` interfaces; for a chooser that
 * does not say how many it offers, whether the page's own read of them has ended.
 */
export function interfacesShown(atLeast) {
  const chooser = document.querySelector('[aria-label="Interface"]');
  if (chooser === null) return false;
  if (chooser.dataset.options !== undefined)
    return Number(chooser.dataset.options) >= atLeast;
  return performance
    .getEntriesByType("resource")
    .some(
      (entry) =>
        entry.name.includes("/api/norv/interfaces") && entry.responseEnd > 0,
    );
}

/** Sets a React-controlled field's value as typing would, and answers whether it found it. */
export function typeInto(selector, value) {
  const field = document.querySelector(selector);
  if (!field) return false;
  const prototype =
    field instanceof HTMLTextAreaElement
      ? HTMLTextAreaElement.prototype
      : HTMLInputElement.prototype;
  Object.getOwnPropertyDescriptor(prototype, "value").set.call(field, value);
  field.dispatchEvent(new Event("input", { bubbles: true }));
  return true;
}

/** Clicks the first element matching `selector` whose text includes `text`. */
export function clickText(selector, text) {
  const target = [...document.querySelectorAll(selector)].find((element) =>
    element.textContent.includes(text),
  );
  if (!target) return false;
  target.click();
  return true;
}

/** Presses Enter in the assistant's field, as a key press would land there. */
export function pressEnterIn(selector) {
  const field = document.querySelector(selector);
  if (!field) return false;
  field.focus();
  field.dispatchEvent(
    new KeyboardEvent("keydown", {
      key: "Enter",
      code: "Enter",
      bubbles: true,
    }),
  );
  return true;
}

/** The assistant pane's chord, pressed where a person's key press would land. */
export function pressAssistantChord() {
  (document.activeElement ?? document.body).dispatchEvent(
    new KeyboardEvent("keydown", {
      key: "b",
      code: "KeyB",
      ctrlKey: true,
      altKey: true,
      bubbles: true,
    }),
  );
}
