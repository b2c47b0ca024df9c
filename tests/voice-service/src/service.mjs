// The stand-in voice host: POST /ticket, /rooms and /social with JSON bodies and the media signalling
// paths under /rtc, over TLS as the proxy reaches it, or over plain HTTP under a token path in place of the
// proxy.
import { createServer as createHttpServer } from "node:http";
import { createServer as createHttpsServer } from "node:https";
import { randomBytes } from "node:crypto";
import { createMediaService } from "../media/media-service.mjs";
import { createTokenRegistry } from "../media/tokens.mjs";
import { createHooks } from "./hooks.mjs";
import { createRecorder, holdsToken } from "./recorder.mjs";
import { liveControls } from "./live/controls.mjs";
import { Refusal } from "./refusal.mjs";
import { roomsActions } from "./routes/rooms.mjs";
import { ticketActions } from "./routes/ticket.mjs";
import { voiceRoomActions } from "./routes/voiceRooms.mjs";
import { liveRoomActions } from "./routes/liveRooms.mjs";
import { socialActions } from "./routes/social.mjs";
import { createStore } from "./store.mjs";

export const VOICE_HOST_PORT = 17883;
const BODY_LIMIT = 4 * 1024 * 1024;

const replyHeaders = {
  "content-type": "application/json",
  "access-control-allow-origin": "*",
  connection: "close",
};

/**
 * Starts the service. With `tls` {cert, key} it listens as the voice host does; without it, plain HTTP whose
 * paths begin with `token`. Routes map a path to its actions; later route modules join through `routes`.
 */
export async function startVoiceService({ tls, port = 0, host = "127.0.0.1", token, routes = {} } = {}) {
  const tokens = createTokenRegistry();
  const media = createMediaService({ tokens, log: mediaLog });
  const store = createStore({ tokens, media: media.controls });
  const recorder = createRecorder();
  const hooks = createHooks();
  const table = {
    "/ticket": ticketActions,
    "/rooms": { ...roomsActions, ...voiceRoomActions, ...liveRoomActions },
    "/social": socialActions,
    ...routes,
  };
  const prefix = tls ? "" : (token ?? `/${randomBytes(16).toString("hex")}`);
  const sockets = new Set();

  // The media side reads paths as the voice host sees them: without the plain mode's token.
  function unprefixed(request) {
    const url = new URL(request.url ?? "/", "http://service");
    if (!prefix) return true;
    if (!url.pathname.startsWith(prefix + "/")) return false;
    request.url = url.pathname.slice(prefix.length) + url.search;
    return true;
  }

  async function handle(request, response) {
    const fullPath = new URL(request.url ?? "/", "http://service").pathname;
    const path = prefix && fullPath.startsWith(prefix + "/") ? fullPath.slice(prefix.length) : fullPath;
    if (path.startsWith("/rtc")) {
      const originalUrl = request.url;
      if (unprefixed(request) && media.handleRequest(request, response)) return;
      request.url = originalUrl;
    }
    const entry = recorder.record({
      method: request.method,
      path: fullPath,
      route: path,
      tokenLeft: holdsToken(path),
      headers: request.headers,
      body: undefined,
      received: performance.now(),
      answered: undefined,
    });
    // When the reply went out, so a test can tell that one request had settled before another arrived.
    const send = (status, value) => {
      entry.answered = performance.now();
      response.writeHead(status, replyHeaders).end(JSON.stringify(value));
    };
    const actions = Object.hasOwn(table, path) ? table[path] : undefined;
    if (request.method !== "POST" || !actions || (prefix && path === fullPath)) {
      request.resume();
      return send(request.method === "POST" ? 404 : 405, { error: "route" });
    }
    let text;
    try {
      text = await readBody(request);
    } catch {
      return send(413, { error: "invalid" });
    }
    let body;
    try {
      body = JSON.parse(text);
    } catch {
      return send(400, { error: "invalid" });
    }
    if (typeof body !== "object" || body === null || Array.isArray(body)) return send(400, { error: "invalid" });
    entry.body = body;
    // The ticket request is the one body without an action.
    const name = path === "/ticket" && body.action === undefined ? "ticket" : body.action;
    const action = typeof name === "string" && Object.hasOwn(actions, name) ? actions[name] : undefined;
    const hook = hooks.take(path, name);
    if (hook?.refuse) return send(hook.status ?? 403, { error: hook.refuse });
    if (!action) return send(400, { error: "invalid" });
    let status = 200;
    let value;
    try {
      value = action({ store, body, hooks });
    } catch (error) {
      if (!(error instanceof Refusal)) throw error;
      status = error.status;
      value = { error: error.code };
    }
    // A delayed reply carries the state of the moment it was made, as a slow network would deliver it.
    if (hook?.delayMs) await new Promise((done) => setTimeout(done, hook.delayMs));
    if (hook?.drop) return request.socket.destroy();
    if (hook?.stall) {
      response.writeHead(status, replyHeaders);
      response.write(JSON.stringify(value).slice(0, 1));
      return;
    }
    if (hook?.answer === "not-json") return response.writeHead(status, replyHeaders).end("<html>busy</html>");
    if (hook?.answer === "null") return response.writeHead(status, replyHeaders).end("null");
    send(status, value);
  }

  const listener = (request, response) => {
    handle(request, response).catch(() => {
      if (!response.headersSent) response.writeHead(500, replyHeaders).end('{"error":"server"}');
    });
  };
  const server = tls ? createHttpsServer({ cert: tls.cert, key: tls.key }, listener) : createHttpServer(listener);
  server.on(tls ? "secureConnection" : "connection", (socket) => {
    sockets.add(socket);
    socket.on("close", () => sockets.delete(socket));
  });
  server.on("upgrade", (request, socket, head) => {
    if (!unprefixed(request) || !media.handleUpgrade(request, socket, head)) socket.destroy();
  });
  await new Promise((done, fail) => {
    server.once("error", fail);
    server.listen(port, host, done);
  });
  const bound = server.address().port;
  const scheme = tls ? "https" : "http";
  return {
    store,
    recorder,
    hooks,
    controls: liveControls(store),
    tokens,
    media: media.controls,
    port: bound,
    // Runs an action as the player with that code, as if that player's client had sent it.
    act(route, code, action, fields = {}) {
      const actions = table[route];
      try {
        return actions[action]({ store, body: { ...fields, code, action }, hooks });
      } catch (error) {
        if (error instanceof Refusal) return { error: error.code };
        throw error;
      }
    },
    // The base address the pages use: the proxy's stand-in in plain mode, the host itself with TLS.
    endpoint: `${scheme}://${host}:${bound}${prefix}`,
    close() {
      media.close();
      for (const socket of sockets) socket.destroy();
      return new Promise((done) => server.close(() => done()));
    },
  };
}

// Media lines name rooms and identities, never tokens; they help only when a test fails.
function mediaLog(line) {
  if (process.env.VOICE_SERVICE_MEDIA_LOG === "1") console.error(`media: ${line}`);
}

function readBody(request) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    request.on("data", (chunk) => {
      size += chunk.length;
      if (size > BODY_LIMIT) {
        reject(new Error("body too large"));
        request.destroy();
        return;
      }
      chunks.push(chunk);
    });
    request.on("end", () => resolve(Buffer.concat(chunks).toString("utf8")));
    request.on("error", reject);
  });
}
