import type { AlertItem } from './records';

/** What the page asks of the feed worker. */
export type FeedWorkerRequest =
  | { type: 'read'; id: number; url: string; names: ReadonlyMap<string, string> }
  | { type: 'abort'; id: number };

/**
 * What the worker answers, in order. A read that changed anything sends its new and
 * changed alerts in one or more `items` messages and ends with `done`, which carries
 * the feed's order of ids; the others end with `unchanged` or `failed`.
 */
export type FeedWorkerReply =
  | { type: 'items'; id: number; items: AlertItem[] }
  | { type: 'done'; id: number; order: string[] }
  | { type: 'unchanged'; id: number }
  | { type: 'failed'; id: number; reason?: string };
