// @ts-check
import { HttpError } from "../http-io.mjs";
import { finalAnswer, interfaceInView, runTool } from "./agent.mjs";

/** @typedef {import("./agent.mjs").AgentStep} AgentStep */
/** @typedef {import("../fleet.mjs").Fleet} Fleet */

/**
 * What a background run reports to a follower: interim text, a finished step,
 * or the end of the run.
 * @typedef {{ delta: string } | { step: AgentStep } | { done: true, status?: string, finalAnswer?: string, error?: string }} RunEvent
 */

/**
 * @typedef {object} BackgroundRun
 * @property {string} id
 * @property {"Running" | "Paused" | "Success" | "MaxIterations" | "Error"} state
 * @property {string[]} plan
 * @property {string} [interfaceId]
 * @property {number} maxSteps
 * @property {import("./agent.mjs").ToolCeiling} [ceiling]
 * @property {AgentStep[]} steps
 * @property {string} [finalAnswer]
 * @property {string} [error]
 * @property {NodeJS.Timeout | null} timer
 * @property {Set<(event: RunEvent) => void>} followers
 */

/** Finished runs kept for reading back; older ones are forgotten. */
const KEPT_RUNS = 100;

/**
 * Background agent runs: detached from any request, advanced by a timer one
 * step at a time, followed by any number of streams.
 */
export class RunStore {
  /**
   * @param {Fleet} fleet
   * @param {{ stepMs: number, clock?: () => number }} options
   */
  constructor(fleet, options) {
    this.fleet = fleet;
    this.stepMs = options.stepMs;
    this.clock = options.clock ?? Date.now;
    /** @type {Map<string, BackgroundRun>} */
    this.runs = new Map();
    this.sequence = 0;
  }

  /** Runs that still hold a slot: running or paused. */
  outstanding() {
    return [...this.runs.values()].filter((r) => r.state === "Running" || r.state === "Paused");
  }

  /**
   * @param {{ plan: string[], prompt: string, context: unknown, maxSteps: number, maxConcurrent: number, ceiling?: import("./agent.mjs").ToolCeiling }} request
   */
  start(request) {
    if (this.outstanding().length >= request.maxConcurrent) {
      throw new HttpError(
        409,
        "BACKGROUND_RUN_LIMIT",
        request.maxConcurrent === 0
          ? "Background runs are turned off in the assistant settings"
          : `At most ${request.maxConcurrent} background run${request.maxConcurrent === 1 ? "" : "s"} may be outstanding`,
      );
    }
    this.sequence += 1;
    /** @type {BackgroundRun} */
    const run = {
      id: `run-${String(this.sequence).padStart(4, "0")}`,
      state: "Running",
      plan: request.plan,
      interfaceId: interfaceInView(this.fleet, request.context, request.prompt),
      maxSteps: request.maxSteps,
      ceiling: request.ceiling,
      steps: [],
      timer: null,
      followers: new Set(),
    };
    this.runs.set(run.id, run);
    this.#forgetOld();
    this.#schedule(run);
    return run;
  }

  /** @param {string} id */
  get(id) {
    const run = this.runs.get(id);
    if (!run) throw new HttpError(404, "NOT_FOUND", `No agent run '${id}'`);
    return run;
  }

  /** @param {BackgroundRun} run */
  record(run) {
    return {
      runId: run.id,
      state: run.state,
      steps: run.steps,
      ...(run.finalAnswer !== undefined ? { finalAnswer: run.finalAnswer } : {}),
      ...(run.error !== undefined ? { error: run.error } : {}),
    };
  }

  /** @param {string} id */
  pause(id) {
    const run = this.get(id);
    if (run.state !== "Running") throw new HttpError(409, "RUN_NOT_RUNNING", `Run ${id} is ${run.state}`);
    if (run.timer) clearTimeout(run.timer);
    run.timer = null;
    run.state = "Paused";
    // A follower's stream ends without a final item; the page reads the run's state instead.
    for (const follower of [...run.followers]) follower({ done: true, status: "Paused" });
    run.followers.clear();
    return run;
  }

  /** @param {string} id */
  resume(id) {
    const run = this.get(id);
    if (run.state === "Paused") {
      run.state = "Running";
      this.#schedule(run);
    }
    return run;
  }

  /** Stops every outstanding run; answers how many were stopped. */
  stopAll() {
    const stopped = this.outstanding();
    for (const run of stopped) {
      if (run.timer) clearTimeout(run.timer);
      run.timer = null;
      this.#finish(run, { state: "Error", error: "Stopped from the assistant settings." });
    }
    return stopped.length;
  }

  /**
   * Follows a run: the steps so far first, then its events until it ends.
   * @param {string} id
   * @returns {AsyncGenerator<Record<string, unknown>>}
   */
  async *follow(id) {
    const run = this.get(id);
    for (const step of run.steps) yield { step };
    if (run.state !== "Running") {
      if (run.state !== "Paused") yield this.#doneItem(run);
      return;
    }
    /** @type {RunEvent[]} */
    const queue = [];
    /** @type {(() => void) | null} */
    let wake = null;
    const follower = (/** @type {RunEvent} */ event) => {
      queue.push(event);
      wake?.();
    };
    run.followers.add(follower);
    try {
      for (;;) {
        while (queue.length === 0) await new Promise((resolve) => (wake = () => resolve(undefined)));
        wake = null;
        const event = /** @type {RunEvent} */ (queue.shift());
        if ("done" in event && event.status === "Paused") return;
        yield event;
        if ("done" in event) return;
      }
    } finally {
      run.followers.delete(follower);
    }
  }

  close() {
    for (const run of this.runs.values()) if (run.timer) clearTimeout(run.timer);
  }

  /** @param {BackgroundRun} run */
  #doneItem(run) {
    return run.error !== undefined
      ? { done: true, error: run.error, status: run.state }
      : { done: true, status: run.state, finalAnswer: run.finalAnswer ?? "" };
  }

  /** @param {BackgroundRun} run */
  #schedule(run) {
    run.timer = setTimeout(() => this.#advance(run), this.stepMs);
    run.timer.unref();
  }

  /** @param {BackgroundRun} run */
  #advance(run) {
    run.timer = null;
    if (run.state !== "Running") return;
    const index = run.steps.length;
    if (index >= run.plan.length || index >= run.maxSteps) {
      const limited = index < run.plan.length;
      this.#finish(run, { state: limited ? "MaxIterations" : "Success", finalAnswer: finalAnswer(run.steps) });
      return;
    }
    const text = run.plan[index];
    this.#emit(run, { delta: `Working on: ${text}` });
    const step = {
      toolCalls: [
        runTool(this.fleet, {
          step: text,
          interfaceId: run.interfaceId,
          runId: run.id,
          now: this.clock(),
          ceiling: run.ceiling,
        }),
      ],
    };
    run.steps.push(step);
    this.#emit(run, { step });
    this.#schedule(run);
  }

  /**
   * @param {BackgroundRun} run
   * @param {{ state: BackgroundRun["state"], finalAnswer?: string, error?: string }} outcome
   */
  #finish(run, outcome) {
    run.state = outcome.state;
    if (outcome.finalAnswer !== undefined) run.finalAnswer = outcome.finalAnswer;
    if (outcome.error !== undefined) run.error = outcome.error;
    this.#emit(run, /** @type {RunEvent} */ (this.#doneItem(run)));
    run.followers.clear();
  }

  /** @param {BackgroundRun} run @param {RunEvent} event */
  #emit(run, event) {
    for (const follower of [...run.followers]) follower(event);
  }

  #forgetOld() {
    const finished = [...this.runs.values()].filter((r) => r.state !== "Running" && r.state !== "Paused");
    for (const run of finished.slice(0, Math.max(0, this.runs.size - KEPT_RUNS))) this.runs.delete(run.id);
  }
}
