// The suites' waits end: a check or a DevTools call that never answers fails with what it waited for,
// and a child that ignores SIGTERM is still ended.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { PageSession, waitFor, withinLimit } from "./cdp.mjs";
import { stopProcess } from "./harness.mjs";

const never = () => new Promise(() => {});

// Stands in for the DevTools WebSocket: records what is sent; the test delivers replies and the close.
class FakeSocket extends EventTarget {
  sent = [];
  send(text) {
    this.sent.push(JSON.parse(text));
  }
  reply(message) {
    this.dispatchEvent(Object.assign(new Event("message"), { data: JSON.stringify(message) }));
  }
  closeByPeer() {
    this.dispatchEvent(new Event("close"));
  }
}

const waits = [
  { name: "a check that never settles", check: never, wanted: /timed out after 300 ms waiting for the frame: .*the answer of the last check did not come within \d+ ms/ },
  {
    name: "a check that keeps failing",
    check: () => {
      throw new Error("Connection refused");
    },
    wanted: /timed out after 300 ms waiting for the frame: Error: Connection refused/,
  },
  { name: "a check that keeps answering false", check: () => false, wanted: /timed out after 300 ms waiting for the frame: false/ },
];

for (const { name, check, wanted } of waits) {
  test(`waitFor ends at its limit with what it waited for: ${name}`, { timeout: 10000 }, async () => {
    await assert.rejects(waitFor(check, { timeout: 300, interval: 20, what: "the frame" }), wanted);
  });
}

test("waitFor answers the first truthy value of a slow check", async () => {
  let calls = 0;
  const found = await waitFor(async () => (++calls === 3 ? { ready: true } : false), { timeout: 2000, interval: 10 });
  assert.deepEqual(found, { ready: true });
  assert.equal(calls, 3);
});

test("withinLimit passes an answer through and names what did not come", async () => {
  assert.equal(await withinLimit(Promise.resolve(7), 100, "seven"), 7);
  await assert.rejects(withinLimit(never(), 50, "the reply to Page.enable"), /^Error: the reply to Page\.enable did not come within 50 ms$/);
});

test("a DevTools call still awaited when the socket closes fails at once, naming what it waited for", { timeout: 10000 }, async () => {
  const socket = new FakeSocket();
  const page = new PageSession(socket);
  const answered = page.evaluate("1 + 1");
  const pending = page.send("Page.captureScreenshot", { format: "png" });
  const evaluating = page.evaluate(`  document.title`);
  socket.reply({ id: socket.sent[0].id, result: { result: { value: 2 } } });
  assert.equal(await answered, 2);
  socket.closeByPeer();
  await assert.rejects(pending, /^Error: the DevTools socket closed before the reply to Page\.captureScreenshot$/);
  await assert.rejects(evaluating, /^Error: the DevTools socket closed before the reply to Runtime\.evaluate of document\.title$/);
  await assert.rejects(page.evaluate("2 + 2"), /^Error: the DevTools socket is closed; Runtime\.evaluate of 2 \+ 2 not sent$/);
  assert.equal(socket.sent.length, 3, "nothing sent after the close");
});

test("a posted call waits for no reply, and its late reply disturbs no other call", async () => {
  const socket = new FakeSocket();
  const page = new PageSession(socket);
  const posted = page.post("Runtime.evaluate", { expression: "close()" });
  const next = page.send("Runtime.evaluate", { expression: "1" });
  socket.reply({ id: posted, result: { result: { value: "late" } } });
  socket.reply({ id: socket.sent[1].id, result: { result: { value: 1 } } });
  assert.deepEqual(await next, { result: { value: 1 } });
  socket.closeByPeer();
});

test("an error reply rejects with the engine's message", async () => {
  const socket = new FakeSocket();
  const page = new PageSession(socket);
  const call = page.send("Page.navigate", { url: "nowhere" });
  socket.reply({ id: socket.sent[0].id, error: { message: "Cannot navigate to invalid URL" } });
  await assert.rejects(call, /^Error: Cannot navigate to invalid URL$/);
});

function shell(script) {
  const child = spawn("sh", ["-c", script], { stdio: ["ignore", "pipe", "ignore"] });
  const exited = new Promise((resolve) => child.on("exit", (code, signal) => resolve({ code, signal })));
  return { child, exited };
}

test("stopProcess ends a child that ignores SIGTERM with SIGKILL", { timeout: 30000 }, async () => {
  // The trap is set before the child says it is ready, so SIGTERM cannot arrive before it.
  const { child, exited } = shell(`trap "" TERM; echo ready; while :; do sleep 1; done`);
  await new Promise((resolve) => child.stdout.once("data", resolve));
  assert.deepEqual(await stopProcess(child, exited, "a stubborn child"), { code: null, signal: "SIGKILL" });
});

test("stopProcess ends an ordinary child with SIGTERM, and answers an ended child's end", async () => {
  const running = shell("echo ready; exec sleep 60");
  await new Promise((resolve) => running.child.stdout.once("data", resolve));
  assert.deepEqual(await stopProcess(running.child, running.exited, "sleep"), { code: null, signal: "SIGTERM" });
  const ended = shell("exit 3");
  await ended.exited;
  assert.deepEqual(await stopProcess(ended.child, ended.exited, "sh"), { code: 3, signal: null });
});
