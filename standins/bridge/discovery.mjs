// @ts-check
import fs from "node:fs";
import path from "node:path";

/**
 * @param {string} profileDir
 * @returns {string} <profile>/.corvane/bridge/active.json
 */
export function discoveryPath(profileDir) {
  return path.join(profileDir, ".corvane", "bridge", "active.json");
}

/**
 * Publishes where this Bridge listens. The file is written to a temporary name
 * and renamed, so a reader never sees half a record.
 *
 * @param {string} file
 * @param {{ processId: number, apiBase: string }} record
 */
export function writeDiscoveryFile(file, record) {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  const temporary = `${file}.${record.processId}.tmp`;
  const body = JSON.stringify({ schemaVersion: 1, processId: record.processId, apiBase: record.apiBase }, null, 2);
  fs.writeFileSync(temporary, `${body}\n`, { mode: 0o644 });
  fs.renameSync(temporary, file);
}

/**
 * Removes the discovery file, but only while it still names this process: a
 * newer Bridge that has since published itself keeps its record.
 *
 * @param {string} file
 * @param {number} processId
 * @returns {boolean} whether the file was removed
 */
export function removeDiscoveryFile(file, processId) {
  try {
    const current = JSON.parse(fs.readFileSync(file, "utf8"));
    if (current?.processId !== processId) return false;
    fs.unlinkSync(file);
    return true;
  } catch {
    return false;
  }
}
