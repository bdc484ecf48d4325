// Pairs the lines of two HL7 v2 messages for the side-by-side comparison. Lines pair
// only with lines of the same segment name. Within a name, equal lines pair first (a
// longest common subsequence of their texts), so one inserted OBX is one added line
// rather than a run of changed ones; what lies between equal lines pairs by position.
// An equal line whose place among the other lines changed is marked as moved, so a
// reordered message never reads as no difference.

import { parseHL7Lines, type HL7SegmentLine } from './hl7-lines';

export type DiffStatus = 'same' | 'added' | 'removed' | 'changed' | 'moved';

export interface DiffPair {
  left: HL7SegmentLine | null;
  right: HL7SegmentLine | null;
  status: DiffStatus;
}

// Edits the subsequence search may spend on one segment name's lines once the lines
// found on one side only are set aside. A message is at most a few thousand lines, but
// a reshuffled one could cost time and memory growing with the square of its edits;
// past this the rest of that name's lines pair by position, as they would with no
// equal lines at all.
const MAX_EDITS = 1_000;

function groupByName(lines: HL7SegmentLine[]): Map<string, HL7SegmentLine[]> {
  const groups = new Map<string, HL7SegmentLine[]>();
  for (const line of lines) {
    const group = groups.get(line.segmentName);
    if (group) group.push(line);
    else groups.set(line.segmentName, [line]);
  }
  return groups;
}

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

/** The index pairs of equal texts that a longest common subsequence of the two lists keeps. */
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
  for (const [l, r] of commonSubsequence(leftIds, rightIds, MAX_EDITS) ?? [])
    pairs.push([keptLeft[l]!, keptRight[r]!]);

  for (let index = tail; index > 0; index -= 1) pairs.push([lefts.length - index, rights.length - index]);
  return pairs;
}

/**
 * The pairs of one segment name's lines: equal lines pair as the same, a line left
 * over on each side with an equal text pairs as moved within the group, and what is
 * left between two equal lines pairs by position as changed, removed or added.
 */
function pairGroup(lefts: HL7SegmentLine[], rights: HL7SegmentLine[]): DiffPair[] {
  const anchors = equalLinePairs(
    lefts.map((line) => line.raw),
    rights.map((line) => line.raw),
  );
  anchors.push([lefts.length, rights.length]);
  const pairs: DiffPair[] = [];
  let left = 0;
  let right = 0;
  const gaps: { lefts: HL7SegmentLine[]; rights: HL7SegmentLine[]; anchor: [number, number] }[] = [];
  for (const anchor of anchors) {
    gaps.push({ lefts: lefts.slice(left, anchor[0]), rights: rights.slice(right, anchor[1]), anchor });
    left = anchor[0] + 1;
    right = anchor[1] + 1;
  }

  // Leftovers with equal texts on both sides changed only their order in the group.
  const unpairedRights = new Map<string, HL7SegmentLine[]>();
  for (const gap of gaps)
    for (const line of gap.rights) {
      const same = unpairedRights.get(line.raw);
      if (same) same.push(line);
      else unpairedRights.set(line.raw, [line]);
    }
  const movedTo = new Map<HL7SegmentLine, HL7SegmentLine>();
  for (const gap of gaps)
    for (const line of gap.lefts) {
      const partner = unpairedRights.get(line.raw)?.shift();
      if (partner) movedTo.set(line, partner);
    }
  const moved = new Set(movedTo.values());

  for (const gap of gaps) {
    const rest = gap.rights.filter((line) => !moved.has(line));
    let next = 0;
    for (const line of gap.lefts) {
      const partner = movedTo.get(line);
      if (partner) pairs.push({ left: line, right: partner, status: 'moved' });
      else {
        const r = rest[next] ?? null;
        if (r) next += 1;
        pairs.push({ left: line, right: r, status: r ? 'changed' : 'removed' });
      }
    }
    for (; next < rest.length; next += 1) pairs.push({ left: null, right: rest[next]!, status: 'added' });
    const [l, r] = gap.anchor;
    if (l < lefts.length) pairs.push({ left: lefts[l]!, right: rights[r]!, status: 'same' });
  }
  return pairs;
}

/**
 * Marks as moved the fewest equal pairs whose order differs between the sides: those
 * outside a longest run of equal pairs that stands in the same order on both.
 */
function markMoves(pairs: DiffPair[]): void {
  const equal = pairs
    .filter((pair) => pair.status === 'same')
    .sort((a, b) => a.left!.lineNumber - b.left!.lineNumber);
  // Longest increasing run of candidate line numbers, by patience sorting.
  const tails: number[] = [];
  const previous = new Int32Array(equal.length).fill(-1);
  equal.forEach((pair, index) => {
    const value = pair.right!.lineNumber;
    let low = 0;
    let high = tails.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (equal[tails[middle]!]!.right!.lineNumber < value) low = middle + 1;
      else high = middle;
    }
    if (low > 0) previous[index] = tails[low - 1]!;
    tails[low] = index;
  });
  const inOrder = new Set<number>();
  for (let index = tails.length > 0 ? tails[tails.length - 1]! : -1; index >= 0; index = previous[index]!)
    inOrder.add(index);
  equal.forEach((pair, index) => {
    if (!inOrder.has(index)) pair.status = 'moved';
  });
}

/** Pairs the lines of a baseline and a candidate message, segment name by segment name. */
export function diffHL7(left: string, right: string): DiffPair[] {
  const baseline = groupByName(parseHL7Lines(left));
  const candidate = groupByName(parseHL7Lines(right));
  const names = [...baseline.keys(), ...[...candidate.keys()].filter((name) => !baseline.has(name))];
  const pairs = names.flatMap((name) => pairGroup(baseline.get(name) ?? [], candidate.get(name) ?? []));
  markMoves(pairs);
  return pairs;
}
