// Pairs the lines of two HL7 v2 messages for the side-by-side comparison, keeping the
// order of both messages. Equal lines pair first, as one longest common subsequence of
// the two messages' lines, so an inserted or removed line, or a group of them, reads as
// added or removed however often its text recurs. What lies between two such equal
// lines pairs with lines of the same segment name by position, as changed, removed or
// added. A line found on both sides but left out of that subsequence changed its place
// among the others and is marked as moved, so a reordered message never reads as no
// difference.

import { parseHL7Lines, type HL7SegmentLine } from './hl7-lines';

export type DiffStatus = 'same' | 'added' | 'removed' | 'changed' | 'moved';

export interface DiffPair {
  left: HL7SegmentLine | null;
  right: HL7SegmentLine | null;
  status: DiffStatus;
}

// Edits the subsequence search may spend once the lines found on one side only are set
// aside. A message is at most a few thousand lines, but a reshuffled one could cost time
// and memory growing with the square of its edits; past this a quicker search keeps a
// long, though perhaps not the longest, run of equal lines in order.
const MAX_EDITS = 1_000;

/**
 * Myers' shortest edit script between two sequences of ids: the index pairs of one
 * longest common subsequence, in order, or null when it needs more than `maxEdits`.
 */
function commonSubsequence(
  a: readonly number[],
  b: readonly number[],
  maxEdits: number,
): [number, number][] | null {
  const n = a.length;
  const m = b.length;
  const offset = n + m + 1;
  const furthest = new Int32Array(2 * offset + 1);
  // The furthest x reached on each diagonal after each number of edits, kept for the
  // walk back: after d edits only the diagonals -d..d can have been reached.
  const trace: Int32Array[] = [];
  let edits = -1;
  for (let d = 0; d <= Math.min(n + m, maxEdits) && edits < 0; d += 1) {
    for (let k = -d; k <= d; k += 2) {
      const down = k === -d || (k !== d && furthest[offset + k - 1]! < furthest[offset + k + 1]!);
      let x = down ? furthest[offset + k + 1]! : furthest[offset + k - 1]! + 1;
      let y = x - k;
      while (x < n && y < m && a[x] === b[y]) {
        x += 1;
        y += 1;
      }
      furthest[offset + k] = x;
      if (x >= n && y >= m) edits = d;
    }
    trace.push(furthest.slice(offset - d, offset + d + 1));
  }
  if (edits < 0) return null;
  const pairs: [number, number][] = [];
  let x = n;
  let y = m;
  for (let d = edits; d > 0; d -= 1) {
    const before = trace[d - 1]!;
    const reached = (diagonal: number) => before[diagonal + d - 1]!;
    const k = x - y;
    const down = k === -d || (k !== d && reached(k - 1) < reached(k + 1));
    const fromK = down ? k + 1 : k - 1;
    const fromX = reached(fromK);
    const fromY = fromX - fromK;
    const stepX = down ? fromX : fromX + 1;
    const stepY = down ? fromY + 1 : fromY;
    while (x > stepX && y > stepY) {
      x -= 1;
      y -= 1;
      pairs.push([x, y]);
    }
    x = fromX;
    y = fromY;
  }
  while (x > 0 && y > 0) {
    x -= 1;
    y -= 1;
    pairs.push([x, y]);
  }
  return pairs.reverse();
}

/**
 * A common subsequence found without a budget: the n-th occurrence of each id on one
 * side pairs with its n-th occurrence on the other, and of those pairs the longest run
 * standing in the same order on both sides is kept (patience sorting).
 */
function occurrencesInOrder(a: readonly number[], b: readonly number[]): [number, number][] {
  const places = new Map<number, number[]>();
  b.forEach((id, index) => {
    const at = places.get(id);
    if (at) at.push(index);
    else places.set(id, [index]);
  });
  const candidates: [number, number][] = [];
  const used = new Map<number, number>();
  a.forEach((id, index) => {
    const seen = used.get(id) ?? 0;
    const partner = places.get(id)?.[seen];
    if (partner === undefined) return;
    used.set(id, seen + 1);
    candidates.push([index, partner]);
  });
  const tails: number[] = [];
  const previous = new Int32Array(candidates.length).fill(-1);
  candidates.forEach(([, partner], index) => {
    let low = 0;
    let high = tails.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (candidates[tails[middle]!]![1] < partner) low = middle + 1;
      else high = middle;
    }
    if (low > 0) previous[index] = tails[low - 1]!;
    tails[low] = index;
  });
  const kept: [number, number][] = [];
  for (let index = tails.length > 0 ? tails[tails.length - 1]! : -1; index >= 0; index = previous[index]!)
    kept.push(candidates[index]!);
  return kept.reverse();
}

/**
 * The index pairs of equal texts that a longest common subsequence of the two lists
 * keeps, in order. Where a repeated text leaves a choice, the pairs are those of the
 * shortest edit script, so added and removed lines stand where such a script puts them.
 * Past the search's budget of edits, a long run of equal texts in order instead.
 */
export function equalLinePairs(lefts: readonly string[], rights: readonly string[]): [number, number][] {
  // Equal ends pair at once; the search then sees only the lines between them.
  let head = 0;
  while (head < lefts.length && head < rights.length && lefts[head] === rights[head]) head += 1;
  let tail = 0;
  while (
    tail < lefts.length - head &&
    tail < rights.length - head &&
    lefts[lefts.length - 1 - tail] === rights[rights.length - 1 - tail]
  )
    tail += 1;
  const pairs: [number, number][] = [];
  for (let index = 0; index < head; index += 1) pairs.push([index, index]);

  // A line whose text the other side lacks can never pair, so the search skips it;
  // this keeps a comparison with no equal lines, like a composed one, linear.
  const ids = new Map<string, number>();
  const rightTexts = new Set(rights.slice(head, rights.length - tail));
  const keptLeft: number[] = [];
  const leftIds: number[] = [];
  for (let index = head; index < lefts.length - tail; index += 1) {
    const text = lefts[index]!;
    if (!rightTexts.has(text)) continue;
    if (!ids.has(text)) ids.set(text, ids.size);
    keptLeft.push(index);
    leftIds.push(ids.get(text)!);
  }
  const keptRight: number[] = [];
  const rightIds: number[] = [];
  for (let index = head; index < rights.length - tail; index += 1) {
    const id = ids.get(rights[index]!);
    if (id === undefined) continue;
    keptRight.push(index);
    rightIds.push(id);
  }
  const middle = commonSubsequence(leftIds, rightIds, MAX_EDITS) ?? occurrencesInOrder(leftIds, rightIds);
  for (const [l, r] of middle) pairs.push([keptLeft[l]!, keptRight[r]!]);

  for (let index = tail; index > 0; index -= 1) pairs.push([lefts.length - index, rights.length - index]);
  return pairs;
}

/** The lines of both sides between two consecutive equal lines, or before the first or after the last. */
interface Gap {
  lefts: HL7SegmentLine[];
  rights: HL7SegmentLine[];
}

/**
 * Pairs a gap's lines that did not move: the n-th line of a segment name on one side
 * with its n-th line on the other as changed, the rest as removed or added. Rows follow
 * the baseline's order, and each candidate line comes after the candidate lines before it
 * unless a changed pair of another segment name crossed it.
 */
function pairGap(
  gap: Gap,
  movedTo: Map<HL7SegmentLine, HL7SegmentLine>,
  moved: Set<HL7SegmentLine>,
): DiffPair[] {
  const rights = gap.rights.filter((line) => !moved.has(line));
  // Each name's candidate lines, last first, so the next one is taken off the end.
  const byName = new Map<string, number[]>();
  for (let index = rights.length - 1; index >= 0; index -= 1) {
    const name = rights[index]!.segmentName;
    const same = byName.get(name);
    if (same) same.push(index);
    else byName.set(name, [index]);
  }
  const partnerOf = new Map<HL7SegmentLine, number>();
  const taken = new Set<number>();
  for (const line of gap.lefts) {
    if (movedTo.has(line)) continue;
    const index = byName.get(line.segmentName)?.pop();
    if (index === undefined) continue;
    partnerOf.set(line, index);
    taken.add(index);
  }

  const pairs: DiffPair[] = [];
  let next = 0;
  const addUpTo = (end: number) => {
    for (; next < end; next += 1)
      if (!taken.has(next)) pairs.push({ left: null, right: rights[next]!, status: 'added' });
  };
  for (const line of gap.lefts) {
    const partner = movedTo.get(line);
    const index = partnerOf.get(line);
    if (partner) pairs.push({ left: line, right: partner, status: 'moved' });
    else if (index === undefined) pairs.push({ left: line, right: null, status: 'removed' });
    else {
      addUpTo(index);
      next = Math.max(next, index + 1);
      pairs.push({ left: line, right: rights[index]!, status: 'changed' });
    }
  }
  addUpTo(rights.length);
  return pairs;
}

/** Pairs the lines of a baseline and a candidate message in the order of both. */
export function diffHL7(left: string, right: string): DiffPair[] {
  const lefts = parseHL7Lines(left);
  const rights = parseHL7Lines(right);
  const anchors = equalLinePairs(
    lefts.map((line) => line.raw),
    rights.map((line) => line.raw),
  );
  const gaps: Gap[] = [];
  let l = 0;
  let r = 0;
  for (const [anchorLeft, anchorRight] of [...anchors, [lefts.length, rights.length] as const]) {
    gaps.push({ lefts: lefts.slice(l, anchorLeft), rights: rights.slice(r, anchorRight) });
    l = anchorLeft + 1;
    r = anchorRight + 1;
  }

  // A line left over on both sides with the same text stands in another order against
  // the equal lines: it moved. Each text's leftover candidate lines are kept last first,
  // so the next one is taken off the end.
  const leftoverRights = new Map<string, HL7SegmentLine[]>();
  for (let g = gaps.length - 1; g >= 0; g -= 1)
    for (let index = gaps[g]!.rights.length - 1; index >= 0; index -= 1) {
      const line = gaps[g]!.rights[index]!;
      const same = leftoverRights.get(line.raw);
      if (same) same.push(line);
      else leftoverRights.set(line.raw, [line]);
    }
  const movedTo = new Map<HL7SegmentLine, HL7SegmentLine>();
  for (const gap of gaps)
    for (const line of gap.lefts) {
      const partner = leftoverRights.get(line.raw)?.pop();
      if (partner) movedTo.set(line, partner);
    }
  const moved = new Set(movedTo.values());

  const pairs: DiffPair[] = [];
  gaps.forEach((gap, index) => {
    pairs.push(...pairGap(gap, movedTo, moved));
    const anchor = anchors[index];
    if (anchor) pairs.push({ left: lefts[anchor[0]]!, right: rights[anchor[1]]!, status: 'same' });
  });
  return pairs;
}
