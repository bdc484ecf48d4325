/**
 * Reading an answer whose series run to millions of points without building all of them
 * at once. A million points parsed whole are a million objects, each with its own text,
 * held at once only for the few thousand kept for drawing. Here the answer is parsed with
 * its series' arrays left in the text, each replaced by a key to its points, which are read
 * one at a time as they are checked and thinned, and again only where they are kept.
 */

/** Points read one at a time, by their place: an array of points fits it too. */
export interface PointList<P> {
  readonly length: number;
  at(index: number): P | undefined;
}

const QUOTE = 0x22;
const BACKSLASH = 0x5c;
const COLON = 0x3a;
const COMMA = 0x2c;
const OPEN_ARRAY = 0x5b;
const CLOSE_ARRAY = 0x5d;
const OPEN_OBJECT = 0x7b;
const CLOSE_OBJECT = 0x7d;

const isBlank = (code: number) => code === 0x20 || code === 0x0a || code === 0x0d || code === 0x09;

/** The places of a series' elements in the text, growing as they are found. */
class ElementPlaces {
  private bounds = new Int32Array(2048);
  length = 0;

  add(start: number, end: number) {
    if (this.length * 2 + 2 > this.bounds.length) {
      const wider = new Int32Array(this.bounds.length * 2);
      wider.set(this.bounds);
      this.bounds = wider;
    }
    this.bounds[this.length * 2] = start;
    this.bounds[this.length * 2 + 1] = end;
    this.length += 1;
  }

  start(index: number) {
    return this.bounds[index * 2]!;
  }

  end(index: number) {
    return this.bounds[index * 2 + 1]!;
  }
}

/** A series' points, each parsed from its own stretch of the answer's text when read. */
class TextPoints implements PointList<unknown> {
  constructor(
    private readonly text: string,
    private readonly places: ElementPlaces,
  ) {}

  get length() {
    return this.places.length;
  }

  at(index: number): unknown {
    if (index < 0 || index >= this.places.length) return undefined;
    return JSON.parse(this.text.slice(this.places.start(index), this.places.end(index)));
  }
}

/**
 * Finds the elements of an array whose `[` is at `open`, at the array's own depth: where
 * each starts and ends, blanks around it left out. Answers the place after its `]`, or -1
 * when the text ends first. An element left empty (`[1,,2]`, `[1,]`) is kept, empty, for
 * its parse to refuse.
 */
function findElements(text: string, open: number, places: ElementPlaces): number {
  let depth = 0;
  let isInString = false;
  let hasComma = false;
  let start = -1;
  let lastFilled = -1;
  for (let index = open + 1; index < text.length; index += 1) {
    const code = text.charCodeAt(index);
    if (isInString) {
      if (code === BACKSLASH) index += 1;
      else if (code === QUOTE) {
        isInString = false;
        lastFilled = index;
      }
      continue;
    }
    if (isBlank(code)) continue;
    if (depth === 0 && (code === COMMA || code === CLOSE_ARRAY)) {
      if (start >= 0) places.add(start, lastFilled + 1);
      else if (code === COMMA || hasComma) places.add(index, index);
      if (code === CLOSE_ARRAY) return index + 1;
      hasComma = true;
      start = -1;
      continue;
    }
    if (start < 0) start = index;
    lastFilled = index;
    if (code === QUOTE) isInString = true;
    else if (code === OPEN_ARRAY || code === OPEN_OBJECT) depth += 1;
    else if (code === CLOSE_ARRAY || code === CLOSE_OBJECT) depth -= 1;
  }
  return -1;
}

// What the path of a value is made of: the names of the members that lead to it, with
// this in place of a name for a value that is an array's element.
const ELEMENT = '\u0000[]';

/**
 * Parses `text` as JSON with the elements of the arrays at `paths` (member names joined
 * with dots from the top, as `data.throughputSeries.dataPoints`) left in the text: in the
 * parsed body each such array holds one text, the key of its points in `series`. The keys
 * carry a mark made for this read, so that no text of the answer's own passes for one.
 * Null when the text is not JSON as it stands, for the caller to read it whole and say so
 * as it would anyway; an element that is not JSON throws when it is read.
 */
export function parseWithSlicedSeries(text: string, paths: readonly string[]): SlicedAnswer | null {
  const mark = `\u0000series:${Math.random().toString(36).slice(2)}:`;
  const wanted = new Set(paths);
  const names = new Set(paths.map((path) => path.slice(path.lastIndexOf('.') + 1)));
  const series = new Map<string, TextPoints>();
  const skeleton: string[] = [];
  // The names of the members that lead to the container the scan is in.
  const path: string[] = [];
  let copiedTo = 0;
  let isInString = false;
  let stringStart = -1;
  // The member name just read: set by a text followed by a colon, cleared by what follows.
  let memberName: string | null = null;
  let lastText: [number, number] | null = null;
  for (let index = 0; index < text.length; index += 1) {
    const code = text.charCodeAt(index);
    if (isInString) {
      if (code === BACKSLASH) index += 1;
      else if (code === QUOTE) {
        isInString = false;
        lastText = [stringStart + 1, index];
      }
      continue;
    }
    if (isBlank(code)) continue;
    if (code === QUOTE) {
      isInString = true;
      stringStart = index;
      memberName = null;
      continue;
    }
    if (code === COLON) {
      memberName = lastText ? text.slice(lastText[0], lastText[1]) : null;
      lastText = null;
      continue;
    }
    lastText = null;
    const name = memberName ?? ELEMENT;
    memberName = null;
    if (code === OPEN_ARRAY && names.has(name) && wanted.has([...path.slice(1), name].join('.'))) {
      const places = new ElementPlaces();
      const after = findElements(text, index, places);
      if (after < 0) return null;
      const key = `${mark}${series.size}`;
      series.set(key, new TextPoints(text, places));
      skeleton.push(text.slice(copiedTo, index), JSON.stringify([key]));
      copiedTo = after;
      index = after - 1;
    } else if (code === OPEN_ARRAY || code === OPEN_OBJECT) path.push(name);
    else if (code === CLOSE_ARRAY || code === CLOSE_OBJECT) path.pop();
  }
  skeleton.push(text.slice(copiedTo));
  let body: unknown;
  try {
    body = JSON.parse(skeleton.join(''));
  } catch {
    return null;
  }
  return new SlicedAnswer(body, series);
}

/** An answer parsed with its series left in the text. */
export class SlicedAnswer {
  private readonly unread: Set<string>;

  constructor(
    readonly body: unknown,
    private readonly series: ReadonlyMap<string, PointList<unknown>>,
  ) {
    this.unread = new Set(series.keys());
  }

  /** The points of a series as the parsed body holds it: those its key names, or the array itself. */
  points(held: readonly unknown[]): PointList<unknown> {
    const key = held.length === 1 ? held[0] : undefined;
    const points = typeof key === 'string' ? this.series.get(key) : undefined;
    if (!points) return held;
    this.unread.delete(key as string);
    return points;
  }

  /**
   * Whether every series left in the text was read: one that was not (a member named twice,
   * say, of which the parse keeps the last) was never checked as JSON.
   */
  get isAllRead(): boolean {
    return this.unread.size === 0;
  }
}
