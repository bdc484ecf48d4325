// Reads what a group of processes costs from /proc: processor time, resident memory and
// distinct physical pages.
import {
  closeSync,
  openSync,
  readFileSync,
  readSync,
  readdirSync,
} from "node:fs";

const CLOCK_TICKS_PER_SECOND = 100;
const PAGE_KIB = 4;

/** The process and all its descendants, root first. */
export function processTree(rootPid) {
  const children = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch {
      // The process ended meanwhile.
    }
  }
  const tree = [];
  const queue = [rootPid];
  while (queue.length) {
    const pid = queue.shift();
    tree.push(pid);
    queue.push(...(children.get(pid) ?? []));
  }
  return tree;
}

/** The executable's name of a process, as the kernel reports it. */
export function commandName(pid) {
  try {
    return readFileSync(`/proc/${pid}/comm`, "utf8").trim();
  } catch {
    return "";
  }
}

/** The first process whose command line starts with `binary` and whose HOME is `home`. */
export function findProcess(binary, home) {
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const cmd = readFileSync(`/proc/${entry}/cmdline`, "utf8");
      const environ = readFileSync(`/proc/${entry}/environ`, "utf8");
      if (cmd.startsWith(binary) && environ.includes(`HOME=${home}\0`))
        return Number(entry);
    } catch {
      // Not ours to read, or gone.
    }
  }
  return undefined;
}

function cpuTicks(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    // utime and stime, the 14th and 15th fields of the line.
    return Number(fields[11]) + Number(fields[12]);
  } catch {
    return 0;
  }
}

/** The share of one core the processes used over `ms` milliseconds. */
export async function cpuShare(pids, ms) {
  const before = pids.map(cpuTicks);
  const started = performance.now();
  await new Promise((resolve) => setTimeout(resolve, ms));
  const seconds = (performance.now() - started) / 1000;
  const ticks = pids
    .map(cpuTicks)
    .reduce((sum, after, i) => sum + Math.max(0, after - before[i]), 0);
  return ticks / CLOCK_TICKS_PER_SECOND / seconds;
}

/** The sum of the processes' resident sets, in KiB (shared pages counted in each). */
export function residentKiB(pids) {
  let total = 0;
  for (const pid of pids) {
    try {
      const status = readFileSync(`/proc/${pid}/status`, "utf8");
      total += Number(/VmRSS:\s+(\d+)/.exec(status)?.[1] ?? 0);
    } catch {
      // Gone.
    }
  }
  return total;
}

/**
 * The distinct physical pages the processes have mapped, in KiB: each page of a shared
 * library or shared memory counted once however many of them map it. Reads the page
 * frame numbers from /proc/<pid>/pagemap, which the kernel gives only to a privileged
 * reader; returns undefined otherwise.
 */
export function distinctKiB(pids) {
  const frames = new Set();
  let sawFrame = false;
  const chunkPages = 65536;
  const buffer = Buffer.alloc(chunkPages * 8);
  for (const pid of pids) {
    let smaps;
    let fd;
    try {
      smaps = readFileSync(`/proc/${pid}/smaps`, "utf8");
      fd = openSync(`/proc/${pid}/pagemap`, "r");
    } catch {
      continue;
    }
    try {
      let range = null;
      for (const line of smaps.split("\n")) {
        const header = /^([0-9a-f]+)-([0-9a-f]+) /.exec(line);
        if (header) {
          range = [parseInt(header[1], 16), parseInt(header[2], 16)];
          continue;
        }
        const rss = /^Rss:\s+(\d+) kB/.exec(line);
        if (!rss || !range || Number(rss[1]) === 0) continue;
        for (
          let page = range[0] / 4096;
          page < range[1] / 4096;
          page += chunkPages
        ) {
          const count = Math.min(chunkPages, range[1] / 4096 - page);
          const read = readSync(fd, buffer, 0, count * 8, page * 8);
          for (let offset = 0; offset + 8 <= read; offset += 8) {
            const high = buffer.readUInt32LE(offset + 4);
            if ((high & 0x80000000) === 0) continue; // not present
            const frame =
              (high & 0x7fffff) * 2 ** 32 + buffer.readUInt32LE(offset);
            if (frame !== 0) sawFrame = true;
            frames.add(frame);
          }
        }
        range = null;
      }
    } finally {
      closeSync(fd);
    }
  }
  return sawFrame ? frames.size * PAGE_KIB : undefined;
}

export const mib = (kib) =>
  kib === undefined ? "n/a" : `${(kib / 1024).toFixed(0)} MiB`;
