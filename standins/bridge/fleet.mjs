// @ts-check
import { seedCaseAlerts } from "./alert-case-seed.mjs";
import { INTERFACE_BLUEPRINTS } from "./fleet-blueprints.mjs";
import {
  ALERT_TEMPLATES,
  PATIENTS,
  SILENCE_TEMPLATE,
  buildFhirBundle,
  buildHl7Segments,
  buildNcpdpClaim,
  hl7Timestamp,
  joinHl7,
} from "./message-samples.mjs";
import { createRandom } from "./random.mjs";
import { DAY_MS, HOUR_MS, MINUTE_MS, TrafficSeries } from "./traffic-series.mjs";

/** @typedef {import("./fleet-blueprints.mjs").InterfaceBlueprint} InterfaceBlueprint */
/** @typedef {import("./message-samples.mjs").Finding} Finding */
/** @typedef {import("./message-samples.mjs").AlertTemplate} AlertTemplate */

/**
 * An alert as the Bridge keeps and serves it. It carries the members the tray's
 * monitor requires ("details" as texts) and the richer members the page maps.
 *
 * @typedef {object} AlertRecord
 * @property {string} id
 * @property {string} timestamp
 * @property {string} filePath
 * @property {"critical" | "error" | "warning" | "info"} severity
 * @property {string} summary
 * @property {number} errorCount
 * @property {number} warningCount
 * @property {string} [messageType]
 * @property {string} sendingApplication
 * @property {string[]} details
 * @property {boolean} acknowledged
 * @property {string} interfaceId
 * @property {string} interfaceName
 * @property {string} alertKind
 * @property {string} controlId
 * @property {string} [patientId]
 * @property {{ originalMessage: string, validationErrors: Finding[] }} [structuredDetails]
 * @property {SeededCase} [seededCase] What a seeded alert says about the case it belongs to.
 */

/**
 * Members written into a raised alert as they were given, JSON text that JSON.stringify cannot
 * write (a number past a double's range), kept beside the record rather than in it.
 * @type {WeakMap<AlertRecord, string>}
 */
export const RAW_ALERT_MEMBERS = new WeakMap();

/**
 * @typedef {object} SeededCase
 * @property {string} key
 * @property {string} kind
 * @property {string} alertClass
 * @property {string} dataClassification
 * @property {Array<Record<string, unknown>>} findings
 */

/**
 * @typedef {object} SimulatedInterface
 * @property {InterfaceBlueprint} blueprint
 * @property {TrafficSeries} series
 * @property {boolean} running
 * @property {number} incidentUntil Epoch ms until which the error rate is raised.
 * @property {number | null} lastMessageAt
 * @property {string} latestMessageType
 */

/**
 * @typedef {object} FleetOptions
 * @property {number} [seed] Makes the simulation repeatable.
 * @property {number} [alertsPerHour] Mean rate of new alerts across the fleet.
 * @property {() => number} [clock] Epoch milliseconds; tests may pin it.
 * @property {number} [alertCases] Open alert cases of the last day to seed, with their feed alerts.
 * @property {number} [alertCaseOccurrences] At most this many occurrences per seeded case (default 3).
 */

/** @param {number} value */
const round2 = (value) => Math.round(value * 100) / 100;

/** Traffic is busiest in the early afternoon (UTC) and quiet at night. */
/** @param {number} at */
function diurnalFactor(at) {
  const hour = (at % DAY_MS) / HOUR_MS;
  return 0.3 + 0.7 * Math.exp(-((hour - 14) ** 2) / 18);
}

/**
 * Shortens a message type the way the page expects it: the first two of its
 * "^" pieces, with empty pieces dropped.
 * @param {string | undefined} messageType
 */
export function shortMessageType(messageType) {
  if (messageType === undefined) return undefined;
  const pieces = messageType.split("^").filter((p) => p !== "");
  return pieces.length >= 2 ? `${pieces[0]}^${pieces[1]}` : messageType;
}

/** @param {string | undefined} shortType */
function standardOf(shortType) {
  if (shortType === undefined) return undefined;
  if (shortType.includes("^")) return "HL7 v2";
  const upper = shortType.toUpperCase();
  if (upper.includes("FHIR")) return "FHIR";
  if (upper.includes("X12")) return "X12";
  return undefined;
}

/**
 * The alert in the page's own record form, as the realtime hub delivers it: the
 * page adds hub alerts to its feed without mapping them.
 * @param {AlertRecord} alert
 */
export function toAlertItem(alert) {
  const messageType = shortMessageType(alert.messageType);
  const standard = standardOf(messageType);
  return {
    id: alert.id,
    severity: alert.severity,
    timestamp: alert.timestamp,
    interfaceId: alert.interfaceId,
    interfaceName: alert.interfaceName,
    summary: alert.summary,
    errorCount: alert.errorCount,
    acknowledged: alert.acknowledged,
    ...(messageType !== undefined ? { messageType } : {}),
    ...(standard !== undefined ? { standard } : {}),
    sendingApplication: alert.sendingApplication,
    alertKind: alert.alertKind,
    ...(alert.structuredDetails ? { details: alert.structuredDetails } : {}),
  };
}

/** At most this many alerts are kept; older ones fall off the end. */
const ALERT_CAPACITY = 2000;

/**
 * A small fleet of healthcare interfaces with live traffic and occasional alerts.
 * Every number the stand-in serves is derived from this one model, so the
 * status summary, the interface list and the dashboards agree with each other.
 */
export class Fleet {
  /** @param {FleetOptions} [options] */
  constructor(options = {}) {
    this.random = createRandom(options.seed);
    this.clock = options.clock ?? Date.now;
    this.alertsPerHour = options.alertsPerHour ?? 12;
    this.runTag = this.random.int(0x1000, 0xffff).toString(16);
    this.alertSequence = 0;
    /** @type {AlertRecord[]} newest first */
    this.alertList = [];
    /** @type {string | null} */
    this.overallStatusOverride = null;
    /** @type {Set<(alert: AlertRecord) => void>} */
    this.alertListeners = new Set();
    /** @type {Set<(update: Record<string, unknown>) => void>} */
    this.metricListeners = new Set();
    /** @type {NodeJS.Timeout | null} */
    this.timer = null;
    /**
     * Whether alerting is suppressed at an instant; the silence windows set it.
     * @type {(at: number) => boolean}
     */
    this.isSilenced = () => false;
    this.lastMetricsAt = 0;
    const now = this.clock();
    /** @type {SimulatedInterface[]} */
    this.interfaces = INTERFACE_BLUEPRINTS.map((blueprint) => ({
      blueprint,
      series: new TrafficSeries(),
      running: blueprint.stoppedHoursAgo === undefined,
      incidentUntil: 0,
      lastMessageAt: null,
      latestMessageType: blueprint.messageTypes[0],
    }));
    /**
     * Names a test gave the trading partners, by partner id; the others keep their own.
     * @type {Map<string, string>}
     */
    this.partnerNames = new Map();
    this.#backfill(now);
    this.alertCapacity = ALERT_CAPACITY;
    if (options.alertCases) {
      const seeded = seedCaseAlerts(this, options.alertCases, now, options.alertCaseOccurrences);
      this.alertCapacity = ALERT_CAPACITY + seeded.length;
      this.alertList = [...seeded, ...this.alertList].sort((a, b) => b.timestamp.localeCompare(a.timestamp));
    }
  }

  /**
   * Starts live traffic: one simulation step every `tickMs`.
   * @param {number} tickMs
   */
  start(tickMs) {
    if (this.timer || tickMs <= 0) return;
    this.timer = setInterval(() => this.step(this.clock(), tickMs), tickMs);
    this.timer.unref();
  }

  stop() {
    if (this.timer) clearInterval(this.timer);
    this.timer = null;
  }

  /** @param {(alert: AlertRecord) => void} listener */
  onAlert(listener) {
    this.alertListeners.add(listener);
    return () => this.alertListeners.delete(listener);
  }

  /** @param {(update: Record<string, unknown>) => void} listener */
  onMetrics(listener) {
    this.metricListeners.add(listener);
    return () => this.metricListeners.delete(listener);
  }

  /** @param {string} id */
  findInterface(id) {
    return this.interfaces.find((i) => i.blueprint.id === id);
  }

  /**
   * Gives an interface another name from now on: its records, its new alerts and the cases
   * they open carry it. The blueprint is copied, since the blueprints are shared.
   * @param {string} id
   * @param {string} name
   * @returns {boolean} whether the interface exists
   */
  renameInterface(id, name) {
    const iface = this.findInterface(id);
    if (!iface) return false;
    iface.blueprint = { ...iface.blueprint, name };
    return true;
  }

  /** @param {{ id: string, name: string }} partner */
  partnerName(partner) {
    return this.partnerNames.get(partner.id) ?? partner.name;
  }

  /**
   * One simulation step covering `elapsedMs` of traffic that ended at `at`.
   * @param {number} at
   * @param {number} elapsedMs
   */
  step(at, elapsedMs) {
    for (const iface of this.interfaces) {
      if (!iface.running) continue;
      const { blueprint } = iface;
      if (iface.incidentUntil < at && this.random.chance(elapsedMs / (3 * HOUR_MS))) {
        iface.incidentUntil = at + this.random.int(4, 12) * MINUTE_MS;
      }
      this.#addTraffic(iface, at, (blueprint.ratePerMinute * elapsedMs) / MINUTE_MS, iface.incidentUntil > at);
    }
    const newAlerts = this.random.poisson((this.alertsPerHour * elapsedMs) / HOUR_MS);
    for (let i = 0; i < newAlerts && !this.isSilenced(at); i += 1) {
      const running = this.interfaces.filter((candidate) => candidate.running);
      if (running.length === 0) break;
      const troubled = running.filter((candidate) => candidate.incidentUntil > at);
      const iface = this.random.pick(troubled.length > 0 && this.random.chance(0.7) ? troubled : running);
      this.#publish(this.#createAlert(iface, this.#pickTemplate(iface), null, at));
    }
    if (at - this.lastMetricsAt >= 5000) {
      this.lastMetricsAt = at;
      const update = this.metricUpdate(at);
      for (const listener of this.metricListeners) listener(update);
    }
  }

  /**
   * Raises one alert now, on request of the control endpoint.
   * @param {{ interfaceId?: string, severity?: AlertRecord["severity"], summary?: string, sendingApplication?: string, filePath?: string, rawMembers?: string }} request
   * @returns {AlertRecord | null} null when the interface is unknown
   */
  injectAlert(request) {
    const iface = request.interfaceId ? this.findInterface(request.interfaceId) : this.interfaces[0];
    if (!iface) return null;
    // A raised alert always carries a message: whoever steers the stand-in asks for one to
    // look at, so the occasional silence alert of the simulation is left out here.
    const template = this.random.pick(ALERT_TEMPLATES[iface.blueprint.family]);
    const alert = this.#createAlert(iface, template, request.severity ?? null, this.clock());
    if (request.summary !== undefined) alert.summary = request.summary;
    if (request.sendingApplication !== undefined) alert.sendingApplication = request.sendingApplication;
    if (request.filePath !== undefined) alert.filePath = request.filePath;
    if (request.rawMembers !== undefined) RAW_ALERT_MEMBERS.set(alert, request.rawMembers);
    this.#publish(alert);
    return alert;
  }

  /**
   * Raises `count` alike alerts now, as a burst would; the alert store grows to keep them
   * all, so a reader sees the whole burst.
   * @param {number} count
   * @param {{ interfaceId?: string, severity?: AlertRecord["severity"], summary?: string, sendingApplication?: string, filePath?: string, rawMembers?: string }} request
   * @returns {AlertRecord | null} the newest of them; null when the interface is unknown
   */
  injectAlerts(count, request) {
    this.alertCapacity = Math.max(this.alertCapacity, this.alertList.length + count);
    /** @type {AlertRecord | null} */
    let newest = null;
    for (let i = 0; i < count; i += 1) {
      newest = this.injectAlert(request);
      if (!newest) return null;
    }
    return newest;
  }

  /**
   * The alerts newest first, filtered like the Bridge's alert query.
   * @param {{ severity?: string, sinceHours?: number }} [filter]
   */
  alerts(filter = {}) {
    const now = this.clock();
    const severity = filter.severity?.toLowerCase();
    const from = filter.sinceHours !== undefined ? now - filter.sinceHours * HOUR_MS : -Infinity;
    return this.alertList.filter(
      (alert) => Date.parse(alert.timestamp) >= from && (severity === undefined || alert.severity === severity),
    );
  }

  /** @param {string} id */
  findAlert(id) {
    return this.alertList.find((alert) => alert.id === id);
  }

  /**
   * The status summary the tray and the metrics page read.
   */
  status() {
    const now = this.clock();
    const dayStart = Math.floor(now / DAY_MS) * DAY_MS;
    let total = 0;
    let failed = 0;
    /** @type {number | null} */
    let lastMessageAt = null;
    for (const iface of this.interfaces) {
      const sums = iface.series.sum(dayStart, now + 1);
      total += sums.total;
      failed += sums.failed;
      if (iface.lastMessageAt !== null && (lastMessageAt === null || iface.lastMessageAt > lastMessageAt)) {
        lastMessageAt = iface.lastMessageAt;
      }
    }
    const recent = this.alerts({ sinceHours: 24 }).filter((alert) => !alert.acknowledged);
    return {
      overallStatus: this.overallStatusOverride ?? this.#overallStatus(now),
      activeInterfaces: this.interfaces.filter((i) => i.running).length,
      stoppedInterfaces: this.interfaces.filter((i) => !i.running).length,
      totalMessagesProcessed: total,
      totalErrors: failed,
      errorRate: total > 0 ? round2((failed / total) * 100) : 0,
      recentAlerts: recent.length,
      lastMessageAt: lastMessageAt === null ? null : new Date(lastMessageAt).toISOString(),
    };
  }

  /**
   * "active", "degraded" or "stopped", judged on the last fifteen minutes.
   * @param {SimulatedInterface} iface
   * @param {number} now
   */
  interfaceStatus(iface, now) {
    if (!iface.running) return "stopped";
    if (iface.incidentUntil > now) return "degraded";
    const recent = iface.series.sum(now - 15 * MINUTE_MS, now + 1);
    return recent.total >= 10 && recent.failed / recent.total > 0.05 ? "degraded" : "active";
  }

  /** The Bridge's interface records, with their figures over the last 24 hours. */
  interfaceRecords() {
    const now = this.clock();
    const hourAgo = now - HOUR_MS;
    return this.interfaces.map((iface) => {
      const b = iface.blueprint;
      const day = iface.series.sum(now - DAY_MS, now + 1);
      return {
        id: b.id,
        name: b.name,
        directoryPath: b.directoryPath,
        profileName: b.profileName,
        status: this.interfaceStatus(iface, now),
        sourceKind: b.sourceKind,
        sourceSystem: b.sourceSystem,
        sourceType: b.sourceType,
        sourceSubtype: b.sourceSubtype,
        channelName: b.channelName,
        channelType: b.channelType,
        transport: b.transport,
        standard: b.standard,
        messageFamilies: b.messageFamilies,
        destination: b.destination,
        destinationType: b.destinationType,
        latestMessageType: shortMessageType(iface.latestMessageType),
        stateBasis: "live",
        recentAlertCount: this.alertList.filter((a) => a.interfaceId === b.id && Date.parse(a.timestamp) >= hourAgo)
          .length,
        metrics: {
          totalMessagesProcessed: day.total,
          totalErrors: day.failed,
          errorRate: day.total > 0 ? round2((day.failed / day.total) * 100) : 0,
          avgProcessingMs: day.total > 0 ? round2(day.latencySum / day.total) : 0,
          lastMessageAt: iface.lastMessageAt === null ? "" : new Date(iface.lastMessageAt).toISOString(),
          window: "24h",
        },
      };
    });
  }

  /**
   * The payload of a "MetricUpdate" hub message.
   * @param {number} at
   */
  metricUpdate(at) {
    const status = this.status();
    return {
      timestamp: new Date(at).toISOString(),
      totalMessagesProcessed: status.totalMessagesProcessed,
      totalErrors: status.totalErrors,
      errorRate: status.errorRate,
      activeInterfaces: status.activeInterfaces,
      interfaces: this.interfaceRecords().map((record) => ({
        interfaceId: record.id,
        status: record.status,
        messagesProcessed: record.metrics.totalMessagesProcessed,
        errorsDetected: record.metrics.totalErrors,
        errorRate: record.metrics.errorRate,
        lastMessageAt: record.metrics.lastMessageAt,
      })),
    };
  }

  /**
   * @param {number} at
   * @returns {string}
   */
  #overallStatus(at) {
    const criticalRecently = this.alertList.some(
      (alert) =>
        alert.severity === "critical" && !alert.acknowledged && Date.parse(alert.timestamp) >= at - 10 * MINUTE_MS,
    );
    if (criticalRecently) return "critical";
    const degraded = this.interfaces.some((iface) => this.interfaceStatus(iface, at) === "degraded");
    return degraded ? "degraded" : "healthy";
  }

  /**
   * @param {SimulatedInterface} iface
   * @param {number} at
   * @param {number} peakMean messages expected at the busiest hour over this span
   * @param {boolean} troubled
   */
  #addTraffic(iface, at, peakMean, troubled) {
    const { blueprint } = iface;
    const total = this.random.poisson(peakMean * diurnalFactor(at));
    if (total === 0) return;
    const errorRate = troubled ? blueprint.baseErrorRate * 12 : blueprint.baseErrorRate;
    const failed = Math.min(total, this.random.poisson(total * errorRate));
    const latency = Math.max(3, this.random.gaussian(blueprint.latencyMs, blueprint.latencyMs * 0.15));
    iface.series.add(at, total, failed, total * latency);
    iface.lastMessageAt = at;
    iface.latestMessageType = this.random.pick(blueprint.messageTypes);
  }

  /**
   * Fills thirty days of history so that every window has data from the first request.
   * @param {number} now
   */
  #backfill(now) {
    const firstMinute = Math.floor((now - 30 * DAY_MS) / MINUTE_MS) * MINUTE_MS;
    for (const iface of this.interfaces) {
      const { blueprint } = iface;
      const end = blueprint.stoppedHoursAgo === undefined ? now : now - blueprint.stoppedHoursAgo * HOUR_MS;
      let troubledHour = -1;
      for (let at = firstMinute; at < end; at += MINUTE_MS) {
        if (at % HOUR_MS === 0) troubledHour = this.random.chance(0.04) ? at : -1;
        this.#addTraffic(iface, at, blueprint.ratePerMinute, troubledHour === Math.floor(at / HOUR_MS) * HOUR_MS);
      }
      if (!iface.running) iface.incidentUntil = 0;
    }
    const count = this.random.poisson(this.alertsPerHour * 24);
    const times = Array.from({ length: count }, () => now - this.random.next() * DAY_MS).sort((a, b) => a - b);
    for (const at of times) {
      const running = this.interfaces.filter((iface) => iface.running);
      const iface = this.random.pick(running);
      const alert = this.#createAlert(iface, this.#pickTemplate(iface), null, at);
      alert.acknowledged = now - at > 2 * HOUR_MS && this.random.chance(0.6);
      this.alertList.unshift(alert);
    }
  }

  /** @param {SimulatedInterface} iface */
  #pickTemplate(iface) {
    if (this.random.chance(0.03)) return SILENCE_TEMPLATE;
    return this.random.pick(ALERT_TEMPLATES[iface.blueprint.family]);
  }

  /**
   * @param {SimulatedInterface} iface
   * @param {AlertTemplate} template
   * @param {AlertRecord["severity"] | null} severity
   * @param {number} at
   * @returns {AlertRecord}
   */
  #createAlert(iface, template, severity, at) {
    const { blueprint } = iface;
    this.alertSequence += 1;
    const when = new Date(at);
    const controlId = `MSG${hl7Timestamp(when)}${String(this.alertSequence).padStart(4, "0")}`;
    const patient = this.random.pick(PATIENTS);
    /** @type {string | undefined} */
    let originalMessage;
    if (!template.withoutMessage) {
      if (blueprint.family === "fhir") originalMessage = buildFhirBundle(patient, true);
      else if (blueprint.family === "ncpdp") originalMessage = buildNcpdpClaim(patient, controlId);
      else {
        const segments = buildHl7Segments(template.messageType, patient, blueprint.sendingApplication, controlId, when);
        template.mutate?.(segments);
        originalMessage = joinHl7(segments);
      }
    }
    const findings = template.findings.map((finding) => ({ ...finding }));
    const chosen = severity ?? this.random.pick(template.severities);
    const isFile = blueprint.sourceKind === "file_watcher" || blueprint.sourceKind === "sftp_poller";
    const extension = blueprint.family === "fhir" ? "json" : blueprint.family === "ncpdp" ? "dat" : "hl7";
    return {
      id: `alert-${this.runTag}-${String(this.alertSequence).padStart(5, "0")}`,
      timestamp: when.toISOString(),
      filePath: isFile ? `${blueprint.directoryPath}/${controlId}.${extension}` : "",
      severity: chosen,
      summary:
        template === SILENCE_TEMPLATE ? `No messages received on ${blueprint.name} for 15 minutes` : template.summary,
      errorCount: findings.filter((f) => f.severity === "error" || f.severity === "critical").length,
      warningCount: findings.filter((f) => f.severity === "warning").length,
      ...(template.messageType !== "" ? { messageType: template.messageType } : {}),
      sendingApplication: blueprint.sendingApplication,
      details: findings.map((f) => `${f.location}: ${f.message} (${f.ruleId})`),
      acknowledged: false,
      interfaceId: blueprint.id,
      interfaceName: blueprint.name,
      alertKind: template.alertKind,
      controlId,
      ...(originalMessage !== undefined ? { patientId: patient.mrn } : {}),
      ...(originalMessage !== undefined ? { structuredDetails: { originalMessage, validationErrors: findings } } : {}),
    };
  }

  /** @param {AlertRecord} alert */
  #publish(alert) {
    this.alertList.unshift(alert);
    if (this.alertList.length > this.alertCapacity) this.alertList.length = this.alertCapacity;
    for (const listener of this.alertListeners) listener(alert);
  }
}
