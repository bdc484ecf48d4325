// The long words of the Bridge-words benchmarks and the screens that draw them, shared by
// the Chromium run (bridge-words-bench.mjs) and the real window's (bridge-words-shell.mjs).

/** Posts `body` to one of the stand-in Bridge's control endpoints; answers its data. */
export async function control(bridge, path, body) {
  const answer = await fetch(`${bridge.base}${path}`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify(body),
  });
  if (!answer.ok) throw new Error(`${path} answered HTTP ${answer.status}`);
  return (await answer.json()).data;
}

export async function caseTitled(bridge, title) {
  const answer = await (
    await fetch(`${bridge.base}/api/norv/alerts/workbench?limit=500`)
  ).json();
  const found = answer.data.items.find((item) => item.title === title);
  if (!found) throw new Error("the raised alert opened no case");
  return found.id;
}

const MIB = 1024 * 1024;
// Long words appended to the members each screen draws, and an ordinary one of the same
// kind for what the screens cost anyway.
export const LONG_WORDS = [
  ["1 MiB of one letter", "x".repeat(MIB)],
  ["1 MiB of one CJK ideograph", "\u4e00".repeat(MIB)],
];
export const ORDINARY_WORD = " ordinary-words";

// The screens that drew the members named here whole: the page opened, the answers under
// each path carrying the word in those members.
export const WORDED_SCREENS = [
  {
    name: "case page, evidence cells",
    page: async (bridge) => {
      const summary = "Evidence cells of a raised alert";
      await control(bridge, "/__control/alerts", {
        interfaceId: "epic-adt",
        severity: "critical",
        summary,
      });
      return `/alert?alertId=${encodeURIComponent(await caseTitled(bridge, summary))}`;
    },
    words: [
      [
        "/api/norv/alerts/",
        ["observed", "displayLabel", "authorityLabel", "label"],
      ],
    ],
  },
  {
    name: "/drift",
    page: "/drift",
    words: [
      [
        "/api/norv/commissions/drift",
        [
          "endpointLabel",
          "owner",
          "contact",
          "summary",
          "priorValue",
          "currentValue",
          "description",
          "scheduleDetail",
          "detail",
        ],
      ],
    ],
  },
  {
    name: "/network",
    page: "/network",
    words: [
      [
        "/api/norv/network/",
        ["metricName", "denominator", "caveats", "summary", "table"],
      ],
    ],
  },
  {
    name: "/silences",
    page: "/silences",
    words: [["/api/norv/silences", ["name", "reason"]]],
  },
  {
    name: "/evidence",
    page: "/evidence",
    words: [
      [
        "/api/norv/intelligence/impact-reports",
        ["vendor", "version", "recommendedAction"],
      ],
      ["/api/norv/healing/audit", ["details", "actor", "action"]],
    ],
  },
  {
    name: "/review",
    page: "/review",
    words: [
      [
        "/api/norv/healing/queue",
        ["deviationDescription", "beforePreview", "afterPreview"],
      ],
    ],
  },
  {
    name: "/sources",
    page: "/sources",
    words: [["/api/norv/sources", ["name", "sourceType"]]],
  },
];

