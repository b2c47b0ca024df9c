// The real program's opener: xdg-open (the harness's recording stand-in) started detached from
// the program, reaped when it ends, its verdict awaited away from the GUI thread, and its status
// read even when the program was started with SIGCHLD ignored.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { startDisplay, launch, openMainPage, processState } from "./harness.mjs";
import { waitFor, withinLimit } from "./cdp.mjs";
import { pageActions } from "./pageActions.mjs";

const executable = process.env.MORVAST_PROGRAM;
const STORE = (appId) => `https://store.steampowered.com/app/${appId}/`;
const SIGPIPE_BIT = 1n << 12n;
const SIGCHLD_BIT = 1n << 16n;
const STANDARD_SIGNALS = (1n << 31n) - 1n;
let display;
let program;
let page;
let invoke;

const readProcess = (pid) => processState(readFileSync(`/proc/${pid}/stat`, "utf8") + readFileSync(`/proc/${pid}/status`, "utf8"));

// Opens a store page and resolves with the answer once the stand-in has recorded its start.
async function openStore(appId, on = { program, invoke }) {
  const answer = await on.invoke("open_store", { appId });
  await waitFor(() => on.program.opened().at(-1) === STORE(appId), { what: `${STORE(appId)} opened` });
  return answer;
}

// The state letter of a process, or none once it is gone.
function stateOf(pid) {
  try {
    return readProcess(pid).state;
  } catch {
    return undefined;
  }
}

// Resolves once `pid` is gone; fails as soon as it has been a zombie (ended, never reaped) for a
// second.
async function reaped(pid) {
  const deadline = Date.now() + 15000;
  let zombieSince;
  for (let state = stateOf(pid); state !== undefined; state = stateOf(pid)) {
    if (state === "Z") zombieSince ??= Date.now();
    assert.ok(zombieSince === undefined || Date.now() - zombieSince < 1000, `opener ${pid} left as a zombie`);
    assert.ok(Date.now() < deadline, `opener ${pid} never ended`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

before(async () => {
  display = await startDisplay();
  program = await launch(executable, {
    display: display.display,
    env: { MORVAST_E2E_USERS_OWN: "kept", DESKTOP_STARTUP_ID: "launcher-1_TIME0" },
  });
  page = await openMainPage(program);
  ({ invoke } = pageActions(page));
});

after(async () => {
  page?.close();
  await program?.stop();
  display?.stop();
});

test("the opener starts detached: its own session and group, default signals, the user's environment without the engine's own", async () => {
  program.setOpener();
  assert.deepEqual(await openStore(570), { ok: true, value: null });
  const ours = readProcess(program.child.pid);
  const opener = program.openerProcess();
  assert.equal(opener.parent, program.child.pid);
  assert.equal(opener.session, opener.pid, "a session of its own");
  assert.equal(opener.group, opener.pid);
  assert.notEqual(opener.session, ours.session);
  assert.notEqual(opener.group, ours.group);
  assert.equal(ours.ignored & SIGPIPE_BIT, SIGPIPE_BIT, "the engine ignores SIGPIPE");
  // Signals 32 and 33 are the C library's own, which no signal set can name.
  assert.equal(opener.ignored & STANDARD_SIGNALS, 0n, "every standard signal at its default");
  assert.equal(opener.blocked, 0n, "no signal blocked");

  const environment = program.openerEnvironment();
  for (const name of ["QTWEBENGINE_REMOTE_DEBUGGING", "force_s3tc_enable", "DESKTOP_STARTUP_ID"]) {
    assert.equal(environment[name], undefined, `${name} stays the program's`);
  }
  assert.equal(environment.MORVAST_E2E_USERS_OWN, "kept");
  assert.equal(environment.HOME, program.home);
  assert.equal(environment.XDG_DATA_HOME, `${program.home}/data`);
});

test("a command sent while an opener runs on answers at once; the opening answers after its wait", async () => {
  program.setOpener({ hold: 30 });
  const timing = await page.evaluate(`(async () => {
    const ipc = window.__MORVAST_IPC__;
    const alone = performance.now();
    await ipc.invoke("window_action", { action: "state" });
    const aloneMs = performance.now() - alone;
    const started = performance.now();
    const opening = ipc.invoke("open_store", { appId: 413150 }).then(() => performance.now() - started);
    await new Promise((resolve) => setTimeout(resolve, 5));
    const sent = performance.now();
    await ipc.invoke("window_action", { action: "state" });
    const stateAt = performance.now() - started;
    return { aloneMs, stateMs: performance.now() - sent, stateAt, openMs: await opening };
  })()`);
  console.log(
    `window_action state: alone ${timing.aloneMs.toFixed(1)} ms, during a held opener ${timing.stateMs.toFixed(1)} ms; ` +
      `open_store answered after ${timing.openMs.toFixed(1)} ms`,
  );
  assert.ok(timing.stateAt < timing.openMs, `state answered at ${timing.stateAt} ms, before the opening at ${timing.openMs} ms`);
  assert.ok(timing.openMs >= 75, `the opening waited for the verdict (${timing.openMs} ms)`);
  await waitFor(() => program.opened().at(-1) === STORE(413150), { what: "the held opener's address" });
  process.kill(-program.openerProcess().pid, "SIGKILL");
});

test("an opener that outlives the wait is reaped when it ends, and its late failure reaches no later answer", async () => {
  program.setOpener({ status: 3, hold: 2 });
  assert.deepEqual(await openStore(730), { ok: true, value: null }, "still running: it has taken the address");
  const held = program.openerProcess().pid;
  program.setOpener({ status: 0 });
  await reaped(held);
  assert.deepEqual(await openStore(440), { ok: true, value: null });
  assert.notEqual(program.openerProcess().pid, held);
});

test("a hang-up to the program's process group leaves the browser it opened running", async () => {
  // In a group of its own (setsid execs the program in place), as a terminal's foreground job is.
  const own = await launch("setsid", { display: display.display, args: [executable] });
  try {
    const ownPage = await openMainPage(own);
    const { invoke: ownInvoke } = pageActions(ownPage);
    own.setOpener({ hold: 30 });
    assert.deepEqual(await openStore(570, { program: own, invoke: ownInvoke }), { ok: true, value: null });
    ownPage.close();
    const opener = own.openerProcess().pid;
    assert.equal(readProcess(own.child.pid).group, own.child.pid);
    process.kill(-own.child.pid, "SIGHUP");
    const ended = await withinLimit(own.exited, 15000, "the program's end after SIGHUP");
    assert.deepEqual(ended, { code: 0, signal: null }, "a close with an opener still running");
    const state = stateOf(opener);
    assert.ok(state !== undefined && state !== "Z", `the opener lives on (state ${state})`);
    process.kill(-opener, "SIGKILL");
  } finally {
    await own.stop();
  }
});

test("started with SIGCHLD ignored, as some launchers leave it, a failing opener still answers its failure", async () => {
  // The launcher this stands for (the shell keeps SIGCHLD for itself, perl does not).
  const ignoring = ["-e", '$SIG{CHLD} = "IGNORE"; exec @ARGV or die'];
  const started = processState(execFileSync("perl", [...ignoring, "cat", "/proc/self/stat", "/proc/self/status"]).toString());
  assert.equal(started.ignored & SIGCHLD_BIT, SIGCHLD_BIT, "what the launcher starts has SIGCHLD ignored");

  const launched = await launch("perl", { display: display.display, args: [...ignoring, executable] });
  try {
    const launchedPage = await openMainPage(launched);
    const { invoke: launchedInvoke } = pageActions(launchedPage);
    launched.setOpener({ status: 3 });
    const answer = await launchedInvoke("open_store", { appId: 570 });
    launchedPage.close();
    assert.deepEqual(answer, {
      ok: false,
      error: `Failed to open URL ${STORE(570)}: xdg-open ended with status 3 (no program can open it)`,
      type: "string",
    });
    assert.equal(readProcess(launched.child.pid).ignored & SIGCHLD_BIT, 0n, "the program set SIGCHLD back to its default");
  } finally {
    await launched.stop();
  }
});
