// The real program's sound settings on a private PulseAudio server with two null sinks ("Alpha", the
// default, and "Beta") and a sine source as the microphone: the device list, the test tone on the chosen
// output heard on that sink's monitor, and the choice found again after a restart on the same home.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, mkdirSync, openSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startDisplay, launch, openMainPage, openWelcomedPage, settledScreenshot, stopProcess, x11, SCREEN } from "./harness.mjs";
import { waitFor, withinLimit } from "./cdp.mjs";
import { pageActions } from "./pageActions.mjs";

const executable = process.env.MORVAST_PROGRAM;
const shots = join(process.env.MORVAST_E2E_OUTPUT, "screenshots");
const RATE = 48000;
let display;
let pulse;
let pulseHome;
let home;

// The sound processes still running; a test file's process that leaves one behind never ends.
const running = new Set();

// A child process with the promise of its end, taken at the start so that an early end is not missed,
// and what it said on stderr.
function started(command, args, options) {
  const child = spawn(command, args, options);
  let said = "";
  child.stderr?.on("data", (chunk) => (said += chunk));
  const exited = new Promise((resolve) => child.on("exit", (code, signal) => resolve({ code, signal })));
  const handle = {
    child,
    exited,
    ended: () => child.exitCode !== null || child.signalCode !== null,
    said: () => said.trim(),
    stop: () => stopProcess(child, exited, command),
  };
  running.add(handle);
  exited.then(() => running.delete(handle));
  return handle;
}

async function startPulse() {
  pulseHome = mkdtempSync(join(tmpdir(), "morvast-pulse-"));
  const socket = join(pulseHome, "native");
  const server = started(
    "pulseaudio",
    [
      "-n",
      "--daemonize=no",
      "--exit-idle-time=-1",
      "--disable-shm=yes",
      "--use-pid-file=no",
      "-L",
      `module-native-protocol-unix socket=${socket} auth-anonymous=1`,
      "-L",
      "module-null-sink sink_name=Alpha sink_properties=device.description=Alpha",
      "-L",
      "module-null-sink sink_name=Beta sink_properties=device.description=Beta",
      "-L",
      "module-sine-source source_name=Voice source_properties=device.description=Voice frequency=440",
    ],
    { env: { ...process.env, HOME: pulseHome, XDG_RUNTIME_DIR: pulseHome }, stdio: ["ignore", "ignore", "pipe"] },
  );
  const address = `unix:${socket}`;
  // Until the server has made its socket, pactl is refused: that is the start, not a fault.
  const ready = waitFor(() => {
    if (server.ended()) throw new Error("pulseaudio ended");
    // A server that is still starting can hold a client: each try has its own limit.
    const probe = spawnSync("pactl", ["--server", address, "info"], { timeout: 3000, encoding: "utf8" });
    if (probe.stdout?.includes("Default Sink: Alpha")) return true;
    throw new Error(`pactl info: ${probe.error?.message ?? (probe.stderr.trim() || probe.stdout.trim())}`);
  }, { what: `PulseAudio at ${address}` });
  const died = server.exited.then(({ code, signal }) => {
    throw new Error(`pulseaudio ended (${code ?? signal}) before it was ready: ${server.said()}`);
  });
  await Promise.race([ready, died]);
  return { ...server, address };
}

// Plays silence into a sink for the whole run: a monitor of an idle sink that wakes up hands its
// recorder only the first few milliseconds of the new sound.
function keepAwake(sink) {
  return started("pacat", ["--server", pulse.address, "-p", "-d", sink, "--raw", "--format=s16le", `--rate=${RATE}`, "--channels=1"], {
    stdio: [openSync("/dev/zero", "r"), "ignore", "pipe"],
  });
}

// Records one sink's monitor as 48 kHz mono samples until stopped. A monitor delivers from the first
// sound on, and the recorder needs a moment to start and to hand over what it holds.
function record(sink) {
  const recorder = started(
    "parec",
    ["--server", pulse.address, "-d", `${sink}.monitor`, "--raw", "--format=s16le", `--rate=${RATE}`, "--channels=1", "--latency-msec=50"],
    { stdio: ["ignore", "pipe", "pipe"] },
  );
  const chunks = [];
  recorder.child.stdout.on("data", (chunk) => chunks.push(chunk));
  return {
    async stop() {
      if (recorder.ended()) {
        const { code, signal } = await recorder.exited;
        throw new Error(`the recorder of ${sink} ended by itself (${code ?? signal}): ${recorder.said()}`);
      }
      recorder.child.kill("SIGINT");
      await withinLimit(recorder.exited, 10000, `the end of the recorder of ${sink} after SIGINT`);
      const bytes = Buffer.concat(chunks);
      const samples = new Float64Array(Math.floor(bytes.length / 2));
      for (let i = 0; i < samples.length; i++) samples[i] = bytes.readInt16LE(i * 2) / 32768;
      return samples;
    },
  };
}

// Strength of one frequency in a window (Goertzel), as an amplitude.
function strength(samples, from, length, frequency) {
  const w = (2 * Math.PI * frequency) / RATE;
  let s1 = 0;
  let s2 = 0;
  for (let i = from; i < from + length; i++) {
    const s = samples[i] + 2 * Math.cos(w) * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  return (2 * Math.sqrt(s1 * s1 + s2 * s2 - 2 * Math.cos(w) * s1 * s2)) / length;
}

// The notes heard, one per 20 ms window that carries a clear tone: 523, 659 or nothing.
function notes(samples) {
  const window = RATE / 50;
  const heard = [];
  for (let from = 0; from + window <= samples.length; from += window) {
    const low = strength(samples, from, window, 523);
    const high = strength(samples, from, window, 659);
    if (Math.max(low, high) > 0.004) heard.push(low > high ? 523 : 659);
  }
  return heard;
}

const peak = (samples) => samples.reduce((most, sample) => Math.max(most, Math.abs(sample)), 0);

// Closes the main window the way its close button does, so that the engine writes page storage out.
// The program may end before it answers the call, so no answer is awaited.
async function quit(program, page) {
  page.post("Runtime.evaluate", { expression: `window.__MORVAST_IPC__.invoke("window_action", { action: "close" }).catch(() => null), null` });
  const ended = await withinLimit(program.exited, 10000, "the program's end after closing its window").catch(() => null);
  if (!ended) await program.stop();
}

// A welcome record, when given, takes the program past the welcome gate first.
async function startProgram(welcome) {
  const program = await launch(executable, { display: display.display, home });
  home = program.home;
  const page = welcome ? await openWelcomedPage(program, welcome) : await openMainPage(program);
  return { program, page, act: pageActions(page) };
}

async function openSoundSettings(act) {
  await act.click(".accountMenu .account");
  await act.clickText(".accountOptions button", "Настройки");
  await act.present(".deviceButtons");
}

const outputChooser = (act) =>
  act.evaluate(`(() => {
    const select = document.querySelectorAll("dialog select")[1];
    return { value: select.value, chosen: select.selectedOptions[0]?.text, options: [...select.options].map((o) => o.text), disabled: select.disabled };
  })()`);

const pressButton = (act, text) => act.clickText(".deviceButtons button", text);

const buttonsIdle = (act, what) => act.until(`[...document.querySelectorAll(".deviceButtons button")].every((b) => !b.disabled)`, what);

async function refresh(act) {
  await pressButton(act, "Обновить список");
  await buttonsIdle(act, "the refresh to end");
}

// Runs the action while both monitors record; returns what each sink played.
async function recording(action) {
  const alpha = record("Alpha");
  const beta = record("Beta");
  await new Promise((done) => setTimeout(done, 800));
  await action();
  await new Promise((done) => setTimeout(done, 4000));
  return { alpha: await alpha.stop(), beta: await beta.stop() };
}

// Presses the test button while both monitors record.
async function testTone(act) {
  const heard = await recording(async () => {
    await pressButton(act, "Проверить звук");
    await new Promise((done) => setTimeout(done, 200));
    await buttonsIdle(act, "the test tone to end");
  });
  return { ...heard, status: await act.textOf('dialog [role="status"]') };
}

// The screen once the page has drawn its last change and, unless something keeps moving (voice rings),
// two pictures in a row agree.
async function screenshot(page, name, { moving = false } = {}) {
  const path = join(shots, `${name}.png`);
  if (!moving) return settledScreenshot({ display: display.display, page, box: { x: 0, y: 0, ...SCREEN }, path, what: name });
  await pageActions(page).frame();
  x11(display.display, "import", ["-window", "root", path]);
}

function assertToneOnBeta({ alpha, beta, status }) {
  assert.equal(status, "", "no failure shown");
  const heard = notes(beta);
  const first = heard.indexOf(523);
  const second = heard.indexOf(659);
  assert.ok(first >= 0, `523 Hz on Beta (heard ${heard.join(" ")}; peaks Beta ${peak(beta)}, Alpha ${peak(alpha)}, ${beta.length} samples)`);
  assert.ok(second > first, `659 Hz after 523 Hz on Beta (heard ${heard.join(" ")})`);
  assert.ok(heard.filter((note) => note === 523).length >= 5, "about 0.2 s of 523 Hz");
  assert.ok(peak(alpha) < 0.001, `Alpha silent (peak ${peak(alpha)})`);
}

before(async () => {
  mkdirSync(shots, { recursive: true });
  display = await startDisplay();
  pulse = await startPulse();
  process.env.PULSE_SERVER = pulse.address;
  ["Alpha", "Beta"].forEach(keepAwake);
});

after(async () => {
  // The server once its clients are gone.
  const server = [...running].find((handle) => handle.child.spawnfile === "pulseaudio");
  await Promise.all([...running].filter((handle) => handle !== server).map((handle) => handle.stop()));
  await server?.stop();
  display?.stop();
  if (pulseHome) rmSync(pulseHome, { recursive: true, force: true });
});

test("Refresh lists the system's devices; the test tone plays on the chosen output only", async () => {
  const { program, page, act } = await startProgram({ age: 30, gender: "female" });
  try {
    await act.present(".accountDock");
    await openSoundSettings(act);
    await refresh(act);
    const listed = await outputChooser(act);
    assert.equal(listed.disabled, false, "the output can be chosen");
    assert.ok(listed.options.includes("Alpha") && listed.options.includes("Beta"), `both sinks listed: ${listed.options}`);
    await act.evaluate(`(() => {
      const select = document.querySelectorAll("dialog select")[1];
      select.value = [...select.options].find((o) => o.text === "Beta").value;
      select.dispatchEvent(new Event("change", { bubbles: true }));
    })()`);
    assert.equal((await outputChooser(act)).chosen, "Beta");
    assert.equal(await act.evaluate(`localStorage.getItem("morvast.output.label")`), "Beta");
    await screenshot(page, "audio-settings-beta");
    assertToneOnBeta(await testTone(act));
  } finally {
    await quit(program, page);
  }
});

test("after a restart on the same home, Refresh finds Beta again by itself; an armed microphone turns on at a demo call's entry, whose chime plays on Beta", async () => {
  const { program, page, act } = await startProgram();
  try {
    await act.present(".accountDock");
    await openSoundSettings(act);
    await refresh(act);
    assert.equal((await outputChooser(act)).chosen, "Beta", "Beta chosen by itself");
    await screenshot(page, "audio-settings-after-restart");
    assertToneOnBeta(await testTone(act));

    await act.click('dialog button[aria-label="Закрыть"]');
    const micButton = `document.querySelectorAll(".audioDock button")[1]`;
    await act.evaluate(`${micButton}.click()`);
    await act.textIs(".micHint", "Микрофон включится при входе");
    await screenshot(page, "audio-dock-armed");
    const chime = await recording(async () => {
      await act.click(".carousel > article.room button.join");
      await act.textIs(".toast", "Проверка микрофона · только на этом устройстве");
    });
    assert.ok(peak(chime.beta) > 0.01, `the entry chime on Beta (peak ${peak(chime.beta)}, Alpha ${peak(chime.alpha)})`);
    assert.ok(peak(chime.alpha) < 0.001, `Alpha silent (peak ${peak(chime.alpha)})`);
    const dock = await act.evaluate(`({ pressed: ${micButton}.getAttribute("aria-pressed"), label: ${micButton}.getAttribute("aria-label"), hint: document.querySelector(".micHint") !== null })`);
    assert.deepEqual(dock, { pressed: "true", label: "Выключить микрофон", hint: false });
    await screenshot(page, "audio-demo-call-microphone-on", { moving: true });
  } finally {
    await program.stop();
  }
});

test("a test sound whose output cannot be made says the output is unavailable, in Russian and in English", async () => {
  const { program, page, act } = await startProgram();
  try {
    await act.present(".accountDock");
    await openSoundSettings(act);
    // The engine refuses every new audio context, as it does when no output can be opened at all.
    await act.evaluate(`(() => {
      window.__rejections = [];
      window.addEventListener("unhandledrejection", (event) => window.__rejections.push(String(event.reason)));
      window.AudioContext = class { constructor() { throw new DOMException("No audio output", "NotSupportedError"); } };
    })()`);
    await pressButton(act, "Проверить звук");
    await act.textIs('dialog [role="status"]', "Выход недоступен. Выберите другое устройство.");
    await buttonsIdle(act, "both buttons back");
    await act.evaluate(`(() => { localStorage.setItem("morvast.language", "en"); window.dispatchEvent(new Event("morvast:preferences")); })()`);
    await act.textIs('dialog [role="status"]', "Output unavailable. Choose a different device.");
    await screenshot(page, "audio-settings-output-unavailable-en");
    assert.deepEqual(await act.evaluate("window.__rejections"), []);
    await act.evaluate(`(() => { localStorage.setItem("morvast.language", "ru"); window.dispatchEvent(new Event("morvast:preferences")); })()`);
  } finally {
    await quit(program, page);
  }
});
