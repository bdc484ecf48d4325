// Read in the page by the evidence benchmark, in Chromium and in the real window.

/** Whether the raw view stands at its end, and whether the message's last characters are drawn. */
export function endState() {
  const box = document.querySelector('[data-testid="hl7-raw"], [data-testid="evidence-raw"]');
  const text = box.querySelector('[data-slot="plain-text"]')?.textContent ?? "";
  return {
    stays: box.scrollTop + box.clientHeight >= box.scrollHeight - 2,
    scrollTop: Math.round(box.scrollTop),
    lastDrawn: text.endsWith(window.__benchLastCharacters ?? "\u0000"),
  };}
