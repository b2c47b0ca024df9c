// Start-up with one part swapped (the probe executable): a second window, and the failures that
// end start-up with exit code 101.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startDisplay, launch, x11 } from "./harness.mjs";
import { pageTargets, PageSession, waitFor } from "./cdp.mjs";

const probe = process.env.MORVAST_PROBE;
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

test("window_action from a window other than main fails with Invalid window", async () => {
  const program = await launch(probe, { display: display.display, args: ["second-window"] });
  try {
    const sessions = await waitFor(async () => {
      const targets = await pageTargets(program.port);
      return targets.length === 2 ? Promise.all(targets.map((t) => PageSession.open(t))) : false;
    }, { what: "two web views" });
    const labelled = {};
    for (const session of sessions) {
      await waitFor(() => session.evaluate("typeof window.__MORVAST_IPC__ === 'object'"), { what: "the bridge" });
      labelled[await session.evaluate("window.__MORVAST_IPC__.label")] = session;
    }
    assert.deepEqual(Object.keys(labelled).sort(), ["main", "probe"]);
    const call = (session, action) =>
      session.evaluate(`window.__MORVAST_IPC__.invoke("window_action", { action: ${JSON.stringify(action)} })
        .then((value) => ({ ok: true, value }), (error) => ({ ok: false, error }))`);
    for (const action of ["state", "maximize", "close", "nonsense"]) {
      assert.deepEqual(await call(labelled.probe, action), { ok: false, error: "Invalid window" });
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
    for (const session of sessions) session.close();
  } finally {
    await program.stop();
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
