// @ts-check
import { randomBytes } from "node:crypto";
import { WebSocketServer } from "ws";
import { isAllowedOrigin } from "../cors.mjs";
import { toAlertItem } from "../fleet.mjs";
import { HttpError } from "../http-io.mjs";

/** @typedef {import("ws").WebSocket} WebSocket */

/** Every SignalR message ends with the ASCII record separator. */
const RECORD_SEPARATOR = "\x1e";

const MessageType = /** @type {const} */ ({
  Invocation: 1,
  StreamItem: 2,
  Completion: 3,
  StreamInvocation: 4,
  CancelInvocation: 5,
  Ping: 6,
  Close: 7,
});

export const HUB_PATH = "/hubs/norv";

/** Servers ping at this interval so that clients see a live connection within their 30-second time-out. */
const KEEP_ALIVE_MS = 15_000;
/** A client that has not completed the handshake by then is dropped. */
const HANDSHAKE_TIMEOUT_MS = 15_000;
/** A connection token not used within this time is forgotten. */
const TOKEN_LIFETIME_MS = 60_000;

/**
 * @param {unknown} value
 * @returns {string}
 */
function frame(value) {
  return JSON.stringify(value) + RECORD_SEPARATOR;
}

/** @param {number} bytes */
function token(bytes) {
  return randomBytes(bytes).toString("base64url");
}

/**
 * The realtime hub: the SignalR JSON hub protocol over WebSockets, with the
 * negotiate step of protocol version 1. The server pushes "AlertReceived" for
 * each new alert and "MetricUpdate" for the fleet's figures; clients invoke nothing.
 */
export class NorvHub {
  /** @param {import("../services.mjs").BridgeServices} services */
  constructor(services) {
    this.services = services;
    this.wss = new WebSocketServer({ noServer: true, maxPayload: 1024 * 1024 });
    /** @type {Map<string, { connectionId: string, issuedAt: number }>} */
    this.pendingTokens = new Map();
    /** @type {Set<WebSocket>} */
    this.clients = new Set();
    this.unsubscribe = [
      services.fleet.onAlert((alert) => this.broadcast("AlertReceived", toAlertItem(alert))),
      services.fleet.onMetrics((update) => this.broadcast("MetricUpdate", update)),
    ];
    this.keepAlive = setInterval(() => {
      for (const client of this.clients) client.send(frame({ type: MessageType.Ping }));
    }, KEEP_ALIVE_MS);
    this.keepAlive.unref();
  }

  /**
   * Answers POST /hubs/norv/negotiate. Only the WebSockets transport is offered.
   * @param {URL} url
   * @returns {import("../http-io.mjs").JsonReply}
   */
  negotiate(url) {
    const version = Number(url.searchParams.get("negotiateVersion") ?? "0");
    const connectionId = token(16);
    const now = Date.now();
    for (const [key, pending] of this.pendingTokens) {
      if (now - pending.issuedAt > TOKEN_LIFETIME_MS) this.pendingTokens.delete(key);
    }
    // From version 1 on, the token used to connect differs from the id shown to others.
    const connectionToken = version >= 1 ? token(16) : connectionId;
    this.pendingTokens.set(connectionToken, { connectionId, issuedAt: now });
    return {
      status: 200,
      body: {
        ...(version >= 1 ? { negotiateVersion: 1, connectionToken } : {}),
        connectionId,
        availableTransports: [{ transport: "WebSockets", transferFormats: ["Text"] }],
      },
    };
  }

  /**
   * Takes over an HTTP upgrade request for the hub path.
   * @param {import("node:http").IncomingMessage} req
   * @param {import("node:stream").Duplex} socket
   * @param {Buffer} head
   */
  upgrade(req, socket, head) {
    const url = new URL(req.url ?? "/", "http://127.0.0.1");
    const origin = req.headers.origin;
    const id = url.searchParams.get("id");
    /** @param {string} status */
    const refuse = (status) => socket.end(`HTTP/1.1 ${status}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
    if (url.pathname !== HUB_PATH) return refuse("404 Not Found");
    if (origin !== undefined && !isAllowedOrigin(origin)) return refuse("403 Forbidden");
    // A connection without an id skipped negotiation, which the protocol allows for WebSockets.
    if (id !== null) {
      if (!this.pendingTokens.has(id)) return refuse("404 Not Found");
      this.pendingTokens.delete(id);
    }
    this.wss.handleUpgrade(req, socket, head, (ws) => this.#accept(ws));
  }

  /**
   * Sends one invocation to every connected client.
   * @param {string} target
   * @param {unknown} argument
   */
  broadcast(target, argument) {
    const message = frame({ type: MessageType.Invocation, target, arguments: [argument] });
    for (const client of this.clients) {
      client.send(message);
      // The cut-streams scenario drops each connection after its first message,
      // which is what a Bridge crash looks like to the client.
      if (this.services.scenario.name === "cut-streams") {
        this.clients.delete(client);
        client.terminate();
      }
    }
  }

  get connectionCount() {
    return this.clients.size;
  }

  close() {
    clearInterval(this.keepAlive);
    for (const stop of this.unsubscribe) stop();
    for (const client of this.wss.clients) client.terminate();
    this.clients.clear();
    this.wss.close();
  }

  /** @param {WebSocket} ws */
  #accept(ws) {
    let handshaken = false;
    let buffer = "";
    const handshakeTimer = setTimeout(() => ws.close(1002, "Handshake not received"), HANDSHAKE_TIMEOUT_MS);
    ws.on("close", () => {
      clearTimeout(handshakeTimer);
      this.clients.delete(ws);
    });
    ws.on("error", () => this.clients.delete(ws));
    ws.on("message", (data, isBinary) => {
      if (isBinary) {
        this.#fail(ws, "Binary messages are not supported by the JSON protocol.");
        return;
      }
      buffer += data.toString();
      let end;
      while ((end = buffer.indexOf(RECORD_SEPARATOR)) >= 0) {
        const record = buffer.slice(0, end);
        buffer = buffer.slice(end + 1);
        if (!handshaken) {
          handshaken = this.#handshake(ws, record);
          clearTimeout(handshakeTimer);
          if (!handshaken) return;
        } else {
          this.#receive(ws, record);
        }
      }
    });
  }

  /**
   * @param {WebSocket} ws
   * @param {string} record
   * @returns {boolean} whether the connection is now open for messages
   */
  #handshake(ws, record) {
    /** @type {unknown} */
    let request;
    try {
      request = JSON.parse(record);
    } catch {
      request = null;
    }
    const { protocol, version } = /** @type {{ protocol?: unknown, version?: unknown }} */ (request ?? {});
    if (protocol !== "json" || version !== 1) {
      const text =
        protocol === "json"
          ? `The server does not support version ${String(version)} of the 'json' protocol.`
          : `The protocol '${String(protocol)}' is not supported.`;
      ws.send(frame({ error: text }));
      ws.close(1000);
      return false;
    }
    ws.send(frame({}));
    this.clients.add(ws);
    return true;
  }

  /**
   * @param {WebSocket} ws
   * @param {string} record
   */
  #receive(ws, record) {
    /** @type {{ type?: unknown, invocationId?: unknown, target?: unknown }} */
    let message;
    try {
      message = JSON.parse(record);
    } catch {
      this.#fail(ws, "Connection closed with an error. Invalid message.");
      return;
    }
    switch (message.type) {
      case MessageType.Invocation:
      case MessageType.StreamInvocation:
        // The page invokes no hub methods; an invocation that expects an answer gets an error.
        if (typeof message.invocationId === "string") {
          ws.send(
            frame({
              type: MessageType.Completion,
              invocationId: message.invocationId,
              error: `Unknown hub method '${String(message.target)}'`,
            }),
          );
        }
        return;
      case MessageType.Close:
        this.clients.delete(ws);
        ws.close(1000);
        return;
      default:
        // Pings, cancellations and stream items need no answer.
        return;
    }
  }

  /**
   * @param {WebSocket} ws
   * @param {string} error
   */
  #fail(ws, error) {
    this.clients.delete(ws);
    ws.send(frame({ type: MessageType.Close, error, allowReconnect: false }));
    ws.close(1003);
  }
}

/**
 * @param {import("../router.mjs").Router} router
 * @param {NorvHub} hub
 */
export function registerHubRoutes(router, hub) {
  router.post(`${HUB_PATH}/negotiate`, ({ url }) => hub.negotiate(url));
  router.get(HUB_PATH, () => {
    throw new HttpError(400, "BAD_REQUEST", "Connect to the hub with a WebSocket upgrade");
  });
}
