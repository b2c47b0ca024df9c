// A small DevTools-protocol client for the program's web views (Qt's remote-debugging port).
export async function pageTargets(port) {
  const response = await fetch(`http://127.0.0.1:${port}/json/list`);
  return (await response.json()).filter((target) => target.type === "page");
}

// Calls check until it answers truthy. A check that does not settle in the time left (a page that went
// away, a hung probe) ends the wait at its limit all the same.
export async function waitFor(check, { timeout = 20000, interval = 100, what = "condition" } = {}) {
  const deadline = Date.now() + timeout;
  let last;
  while (Date.now() < deadline) {
    try {
      last = await withinLimit(Promise.resolve().then(check), deadline - Date.now(), "the answer of the last check");
      if (last) return last;
    } catch (error) {
      last = error;
    }
    await new Promise((resolve) => setTimeout(resolve, interval));
  }
  throw new Error(`timed out after ${timeout} ms waiting for ${what}: ${last}`);
}

// The promise's outcome, or a rejection naming what did not come once the limit has passed.
export function withinLimit(promise, limit, what) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} did not come within ${limit} ms`)), limit);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// How long one call may wait for its reply; a page that stopped answering fails the call, not the run.
const CALL_LIMIT = 30000;

export class PageSession {
  static async open(target) {
    const socket = new WebSocket(target.webSocketDebuggerUrl);
    const opened = new Promise((resolve, reject) => {
      socket.addEventListener("open", resolve, { once: true });
      socket.addEventListener("error", () => reject(new Error(`DevTools socket to ${target.url} failed`)), { once: true });
    });
    await withinLimit(opened, CALL_LIMIT, `the DevTools socket to ${target.url}`);
    return new PageSession(socket);
  }

  constructor(socket) {
    this.socket = socket;
    this.nextId = 0;
    this.pending = new Map();
    this.listeners = [];
    this.closed = false;
    socket.addEventListener("message", (event) => {
      const message = JSON.parse(event.data);
      if (message.id !== undefined) {
        const call = this.pending.get(message.id);
        this.pending.delete(message.id);
        if (message.error) call?.reject(new Error(message.error.message));
        else call?.resolve(message.result);
      } else {
        for (const listener of this.listeners) listener(message);
      }
    });
    // A closed socket never brings the replies still awaited: those calls fail at once.
    socket.addEventListener("close", () => {
      this.closed = true;
      for (const [, call] of this.pending) call.reject(new Error(`the DevTools socket closed before the reply to ${call.what}`));
      this.pending.clear();
    });
  }

  send(method, params = {}) {
    // An evaluation is told apart by the start of its expression.
    const what = method === "Runtime.evaluate" ? `${method} of ${params.expression.trim().slice(0, 100)}` : method;
    if (this.closed) return Promise.reject(new Error(`the DevTools socket is closed; ${what} not sent`));
    const id = this.post(method, params);
    const reply = new Promise((resolve, reject) => this.pending.set(id, { what, resolve, reject }));
    return withinLimit(reply, CALL_LIMIT, `the reply to ${what}`).finally(() => this.pending.delete(id));
  }

  // Sends a call whose reply nobody waits for: one that ends the program may go unanswered.
  post(method, params = {}) {
    const id = ++this.nextId;
    this.socket.send(JSON.stringify({ id, method, params }));
    return id;
  }

  on(listener) {
    this.listeners.push(listener);
  }

  // Evaluates an expression in the page (awaiting a promise) and returns its JSON value.
  async evaluate(expression) {
    const result = await this.send("Runtime.evaluate", {
      expression,
      awaitPromise: true,
      returnByValue: true,
    });
    if (result.exceptionDetails) {
      throw new Error(result.exceptionDetails.exception?.description ?? result.exceptionDetails.text);
    }
    return result.result.value;
  }

  close() {
    this.socket.close();
  }
}
