// Start-up with one part swapped (the probe executable): a second window, and the failures that
// end start-up with exit code 101.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startDisplay, launch, openMainPage, pointAt, windowGeometry, x11 } from "./harness.mjs";
import { pageTargets, PageSession, waitFor, withinLimit } from "./cdp.mjs";
import { pageActions } from "./pageActions.mjs";

const probe = process.env.MORVAST_PROBE;
const program = process.env.MORVAST_PROGRAM;
let display;

before(async () => {
  display = await startDisplay();
});

after(() => display?.stop());

const visibleWindows = () => {
  try {
    return x11(display.display, "xdotool", ["search", "--onlyvisible", "--name", "."]).trim().split("\n").filter(Boolean);
  } catch {
    return [];
  }
};

test("run-time windows: labels, the overlay's window flags, channels and Invalid window", async () => {
  const program = await launch(probe, { display: display.display, args: ["second-window"] });
  try {
    const sessions = await waitFor(async () => {
      const targets = await pageTargets(program.port);
      return targets.length === 3 ? Promise.all(targets.map((t) => PageSession.open(t))) : false;
    }, { what: "three web views" });
    const labelled = {};
    for (const session of sessions) {
      await pageActions(session).until("typeof window.__MORVAST_IPC__ === 'object'", "the bridge");
      labelled[await session.evaluate("window.__MORVAST_IPC__.label")] = session;
    }
    assert.deepEqual(Object.keys(labelled).sort(), ["main", "overlay", "probe"]);
    const call = (session, action) => pageActions(session).invoke("window_action", { action });
    for (const action of ["state", "maximize", "close", "nonsense"]) {
      assert.deepEqual(await call(labelled.probe, action), { ok: false, error: "Invalid window", type: "string" });
    }
    assert.deepEqual(await call(labelled.main, "state"), { ok: true, value: false }, "nothing happened to the main window");

    // A page channel passed as an argument receives what native code sends from another thread.
    const channelFacts = await labelled.main.evaluate(`(async () => {
      const { invoke, Channel } = window.__MORVAST_IPC__;
      const received = [];
      const channel = new Channel((message) => received.push(message));
      const answer = await invoke("probe_channel", { channel, count: 3 });
      const deadline = Date.now() + 5000;
      while (received.length < 3 && Date.now() < deadline) await new Promise((r) => setTimeout(r, 20));
      const notAChannel = await invoke("probe_channel", { channel: { __MORVAST_CHANNEL__: 7 }, count: 1 })
        .then(() => "accepted", (error) => error);
      return { answer, received, notAChannel };
    })()`);
    assert.deepEqual(channelFacts.answer, null);
    assert.deepEqual(channelFacts.received, [{ n: 0 }, { n: 1 }, { n: 2 }]);
    assert.match(channelFacts.notAChannel, /`channel`.*probe_channel/);

    // The overlay: on top, out of the task bar, never focused, with an alpha channel.
    const overlay = x11(display.display, "xdotool", ["search", "--name", "^probe-overlay$"]).trim();
    // The window manager sets the state once it has taken the window on.
    const wanted = ["_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR"];
    const state = () => x11(display.display, "xprop", ["-id", overlay, "_NET_WM_STATE"]);
    await waitFor(() => wanted.every((name) => state().includes(name)), { what: `${wanted.join(" and ")} on the overlay` });
    assert.match(x11(display.display, "xprop", ["-id", overlay, "WM_HINTS"]), /accepts input or input focus: False/);
    assert.match(x11(display.display, "xwininfo", ["-id", overlay]), /Depth: 32/);
    const active = x11(display.display, "xprop", ["-root", "_NET_ACTIVE_WINDOW"]);
    assert.ok(!active.includes(`0x${Number(overlay).toString(16)}`), active);

    // Click-through set from a runtime thread: clicks on the overlay pass through it to the window
    // beneath, then reach it again. The probe window is moved under the overlay and covered with a
    // catcher, so that a click that passes through is seen arriving there.
    const geometryOf = (id) => windowGeometry(display.display, id);
    const spot = { x: geometryOf(overlay).x + 150, y: geometryOf(overlay).y + 100 };
    const beneath = x11(display.display, "xdotool", ["search", "--name", "^probe$"]).trim();
    x11(display.display, "xdotool", ["windowmove", "--sync", beneath, String(spot.x - 200), String(spot.y - 150)]);
    await waitFor(() => {
      const { x, y, width, height } = geometryOf(beneath);
      return spot.x > x && spot.x < x + width && spot.y > y && spot.y < y + height;
    }, { what: "the probe window under the overlay" });
    await labelled.overlay.evaluate(`window.__clicks = 0; addEventListener("pointerdown", () => window.__clicks++, true)`);
    await labelled.probe.evaluate(`(() => {
      window.__clicks = 0;
      const catcher = document.createElement("div");
      catcher.style.cssText = "position:fixed;inset:0;z-index:2147483647";
      catcher.addEventListener("pointerdown", (event) => { event.preventDefault(); window.__clicks++; });
      document.body.append(catcher);
    })()`);
    const clicks = async () => ({ overlay: await labelled.overlay.evaluate("window.__clicks"), beneath: await labelled.probe.evaluate("window.__clicks") });
    const click = () => {
      pointAt(display.display, spot.x, spot.y);
      x11(display.display, "xdotool", ["click", "1"]);
    };
    const clickThrough = (ignore) =>
      labelled.main.evaluate(`window.__MORVAST_IPC__.invoke("probe_click_through", { ignore: ${ignore} })`);
    click();
    await waitFor(async () => (await clicks()).overlay === 1, { what: "the overlay to take a click by default" });
    assert.deepEqual(await clicks(), { overlay: 1, beneath: 0 });
    assert.equal(await clickThrough(true), null);
    click();
    await waitFor(async () => (await clicks()).beneath === 1, { timeout: 30000, what: "the click to reach the window beneath" });
    assert.deepEqual(await clicks(), { overlay: 1, beneath: 1 }, "a click-through overlay takes none");
    assert.equal(await clickThrough(false), null);
    click();
    await waitFor(async () => (await clicks()).overlay === 2, { timeout: 30000, what: "the overlay to take clicks again" });
    assert.deepEqual(await clicks(), { overlay: 2, beneath: 1 });

    // Both windows share one profile: storage written in one is read in the other.
    await labelled.main.evaluate(`localStorage.setItem("morvast.shared", "from main")`);
    assert.equal(await labelled.probe.evaluate(`localStorage.getItem("morvast.shared")`), "from main");
    for (const session of sessions) session.close();
  } finally {
    await program.stop();
  }
});

test("page storage persists from one run of the program to the next", async () => {
  const first = await launch(program, { display: display.display });
  try {
    const page = await openMainPage(first);
    await page.evaluate(`localStorage.setItem("morvast.language", "en")`);
    page.post("Runtime.evaluate", { expression: `window.__MORVAST_IPC__.invoke("window_action", { action: "close" })` });
    assert.equal((await withinLimit(first.exited, 20000, "the first run's end after closing its window")).code, 0);
    page.close();
  } finally {
    await first.stop();
  }

  const second = await launch(program, { display: display.display, home: first.home });
  try {
    const session = await openMainPage(second);
    assert.equal(await session.evaluate(`localStorage.getItem("morvast.language")`), "en");
    session.close();
  } finally {
    await second.stop();
  }
});

// A welcome record written through the page a second before the signal, as a person would just
// have answered the welcome gate.
const welcome = { age: 30, gender: "female" };
const writeWelcome = (page) =>
  page.evaluate(`localStorage.setItem("morvast.intro.v1", ${JSON.stringify(JSON.stringify(welcome))})`);
const readWelcome = async (run) => {
  const session = await openMainPage(run);
  try {
    return await session.evaluate(`localStorage.getItem("morvast.intro.v1")`);
  } finally {
    session.close();
  }
};

// Signals sent while the program is stopped arrive together, as a terminal's hang-up during a
// log-out delivers them.
const signalRows = [
  { name: "SIGTERM", signals: ["SIGTERM"] },
  { name: "SIGHUP", signals: ["SIGHUP"] },
  { name: "SIGINT", signals: ["SIGINT"] },
  { name: "SIGHUP and SIGTERM together", signals: ["SIGHUP", "SIGTERM"] },
  { name: "SIGTERM and SIGINT together", signals: ["SIGTERM", "SIGINT"] },
];

for (const row of signalRows) {
  test(`${row.name} closes the program as a close would: exit code 0 and the page storage written`, async () => {
    const first = await launch(program, { display: display.display });
    try {
      const page = await openMainPage(first);
      await writeWelcome(page);
      page.close();
      await new Promise((resolve) => setTimeout(resolve, 1000));
      const sent = Date.now();
      if (row.signals.length > 1) first.child.kill("SIGSTOP");
      for (const signal of row.signals) first.child.kill(signal);
      if (row.signals.length > 1) first.child.kill("SIGCONT");
      const ended = await withinLimit(first.exited, 5000, `the end after ${row.name}`);
      console.log(`${row.name}: ended ${Date.now() - sent} ms after the signal`);
      assert.deepEqual(ended, { code: 0, signal: null }, first.stderr());
    } finally {
      await first.stop();
    }
    const second = await launch(program, { display: display.display, home: first.home });
    try {
      assert.equal(await readWelcome(second), JSON.stringify(welcome));
    } finally {
      await second.stop();
    }
  });
}

test("a SIGHUP ignored when the program starts (nohup) stays ignored", async () => {
  const run = await launch("/bin/sh", { display: display.display, args: ["-c", 'trap "" HUP; exec "$0"', program] });
  try {
    run.child.kill("SIGHUP");
    const session = await openMainPage(run);
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.equal(await session.evaluate("1 + 1"), 2);
    session.close();
    assert.equal(run.child.exitCode, null);
    assert.equal(run.child.signalCode, null);
    run.child.kill("SIGTERM");
    assert.deepEqual(await withinLimit(run.exited, 5000, "the end after SIGTERM"), { code: 0, signal: null });
  } finally {
    await run.stop();
  }
});

const failures = [
  {
    mode: "config-panics",
    stderr: /probe configuration failure[\s\S]*the generated context panicked during creation/,
  },
  { mode: "setup-fails", stderr: /MORVAST startup failed: the setup hook failed: probe setup failure/ },
];

for (const { mode, stderr } of failures) {
  test(`start-up ends with exit code 101 when ${mode.replace("-", " ")}`, async () => {
    const program = await launch(probe, { display: display.display, args: [mode], waitForPage: false });
    const { code } = await waitFor(() => Promise.race([program.exited, new Promise((r) => setTimeout(() => r(false), 100))]), {
      timeout: 30000,
      what: "the probe to end",
    });
    assert.equal(code, 101, program.stderr());
    assert.match(program.stderr(), stderr);
    if (mode === "config-panics") assert.deepEqual(visibleWindows().length, 0, "no window was created");
  });
}

test("the program ends with exit code 101 when the host cannot start (no display)", async () => {
  const run = await launch(program, { display: ":987", waitForPage: false });
  const { code } = await run.exited;
  assert.equal(code, 101, run.stderr());
  assert.match(run.stderr(), /thread 'main' panicked:\nMORVAST startup failed: .*platform plugin/);
});
