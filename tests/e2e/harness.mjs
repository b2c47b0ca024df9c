// Starts a virtual display with a window manager and the program on it, with its DevTools port
// open, a private data folder and a recording stand-in for xdg-open whose end a test sets.
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, writeFileSync, chmodSync, readFileSync, existsSync, mkdirSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { PageSession, pageTargets, waitFor, withinLimit } from "./cdp.mjs";

export const SCREEN = { width: 1920, height: 1080 };
const MAIN_PAGE = "morvast://app/index.html";

async function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.on("error", reject);
  });
}

export async function startDisplay() {
  try {
    return await openDisplay();
  } catch (error) {
    // Now and then, with several suites starting displays at once, a display Xvfb announced never
    // serves; it is stopped, and another one is taken.
    console.error(`${error.message}; starting another display`);
    return openDisplay();
  }
}

async function openDisplay() {
  const xvfb = spawn("Xvfb", ["-displayfd", "1", "-screen", "0", `${SCREEN.width}x${SCREEN.height}x24`, "-nolisten", "tcp"], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  const announced = new Promise((resolve, reject) => {
    let text = "";
    xvfb.stdout.on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) resolve(text.trim());
    });
    xvfb.on("exit", (code) => reject(new Error(`Xvfb ended with ${code}`)));
  });
  const number = await withinLimit(announced, 20000, "Xvfb's display number").catch((error) => {
    xvfb.kill();
    throw error;
  });
  const display = `:${number}`;
  const wm = spawn("openbox", ["--sm-disable"], { env: { ...process.env, DISPLAY: display }, stdio: "ignore" });
  await waitFor(() => {
    try {
      return execFileSync("xprop", ["-root", "-display", display, "_NET_SUPPORTING_WM_CHECK"], { timeout: 3000 }).toString().includes("window id");
    } catch {
      return false;
    }
  }, { what: "the window manager" }).catch((error) => {
    // A display left running would hold the test file's process open until the run's time limit.
    wm.kill();
    xvfb.kill();
    throw error;
  });
  return {
    display,
    stop() {
      wm.kill();
      xvfb.kill();
    },
  };
}

// The window as the screen shows it, cut out of the root window once the page has drawn its last change
// and two pictures in a row agree (transitions included).
export async function settledScreenshot({ display, page, box, path, what }) {
  await page.evaluate("new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))");
  const { x, y, width, height } = box;
  const crop = ["-window", "root", "-crop", `${width}x${height}+${x}+${y}`, "+repage"];
  const grab = () =>
    execFileSync("import", [...crop, "rgb:-"], { env: { ...process.env, DISPLAY: display }, maxBuffer: 64 << 20 });
  let last = grab();
  await waitFor(
    () => {
      const now = grab();
      const same = now.equals(last);
      last = now;
      return same;
    },
    { interval: 250, what: `the window to settle for ${what}` },
  );
  x11(display, "import", [...crop, path]);
}

// A window's place and size on the screen.
export function windowGeometry(display, id) {
  const info = x11(display, "xwininfo", ["-id", id]);
  const read = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)[1]);
  return { x: read("Absolute upper-left X"), y: read("Absolute upper-left Y"), width: read("Width"), height: read("Height") };
}

// The program's main window brought to the front and driven as a person would: the pointer pressed
// on page elements and keys typed through the window system, and pictures of the window as the
// screen shows it, written to the folder `shots`.
export function programWindow({ display, page, shots }) {
  const xdotool = (...args) => x11(display, "xdotool", args);
  const id = xdotool("search", "--onlyvisible", "--name", "MORVAST").trim().split("\n")[0];
  xdotool("windowactivate", "--sync", id);
  const geometry = () => windowGeometry(display, id);
  // The centre on the screen of the first shown element the selector finds outside inert parts
  // (the lobby's card previews).
  const centre = async (selector) => {
    const rect = await waitFor(
      () =>
        page.evaluate(`(() => {
          const element = [...document.querySelectorAll(${JSON.stringify(selector)})].find((found) => !found.closest("[inert]"));
          if (!element) return false;
          const box = element.getBoundingClientRect();
          return box.width > 0 && box.height > 0 ? { x: box.x + box.width / 2, y: box.y + box.height / 2, scale: devicePixelRatio } : false;
        })()`),
      { what: selector },
    );
    const { x, y } = geometry();
    return { x: Math.round(x + rect.x * rect.scale), y: Math.round(y + rect.y * rect.scale) };
  };
  const click = async (selector) => {
    const { x, y } = await centre(selector);
    pointAt(display, x, y);
    xdotool("click", "1");
  };
  const screenshot = (name) => settledScreenshot({ display, page, box: geometry(), path: join(shots, `${name}.png`), what: name });
  return { id, xdotool, geometry, centre, click, screenshot };
}

export function x11(display, command, args) {
  return execFileSync(command, args, { env: { ...process.env, DISPLAY: display } }).toString();
}

// Moves the pointer and returns once the window system has it there; a move to where it already is
// would never be reported, so that one is skipped.
export function pointAt(display, x, y) {
  const at = x11(display, "xdotool", ["getmouselocation", "--shell"]);
  if (at.includes(`X=${x}\n`) && at.includes(`Y=${y}\n`)) return;
  x11(display, "xdotool", ["mousemove", "--sync", String(x), String(y)]);
}

const STOP_GRACE = 10000;

// Ends a child and resolves with how it ended: SIGTERM, and SIGKILL when it is still there after a
// while, so that a process stuck in its shutdown cannot hold the run.
export async function stopProcess(child, exited, name) {
  if (child.exitCode !== null || child.signalCode !== null) return exited;
  child.kill("SIGTERM");
  const ended = await withinLimit(exited, STOP_GRACE, "the end after SIGTERM").catch(() => null);
  if (ended) return ended;
  child.kill("SIGKILL");
  return withinLimit(exited, STOP_GRACE, `the end of ${name} (pid ${child.pid}) after SIGTERM and SIGKILL`);
}

// A process's id, process group, session and parent, and the signals it ignores and blocks, from
// its /proc stat line followed by its status text.
export function processState(text) {
  const stat = text.slice(0, text.indexOf("\n"));
  const afterName = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  const mask = (name) => BigInt(`0x${new RegExp(`^${name}:\\s*([0-9a-f]+)$`, "m").exec(text)[1]}`);
  return {
    pid: Number(stat.slice(0, stat.indexOf(" "))),
    state: afterName[0],
    parent: Number(afterName[1]),
    group: Number(afterName[2]),
    session: Number(afterName[3]),
    ignored: mask("SigIgn"),
    blocked: mask("SigBlk"),
  };
}

// The private folders made here go when the test file's process ends.
const madeHomes = new Set();
process.on("exit", () => {
  for (const home of madeHomes) rmSync(home, { recursive: true, force: true });
});

// Launches an executable of the program; resolves once its main page answers over DevTools.
// A given home is reused, so that a second launch sees the first one's page storage; `env` adds to
// the environment the program gets.
export async function launch(executable, { display, args = [], waitForPage = true, home, env: extra = {} } = {}) {
  if (!home) {
    home = mkdtempSync(join(tmpdir(), "morvast-e2e-"));
    madeHomes.add(home);
  }
  const bin = join(home, "bin");
  mkdirSync(bin, { recursive: true });
  const openedLog = join(home, "opened.log");
  const openerFds = join(home, "opener-fds.txt");
  const openerStatus = join(home, "opener-status");
  const openerHold = join(home, "opener-hold");
  const openerProcess = join(home, "opener-process");
  const openerEnvironment = join(home, "opener-environment");
  // Records the address, the descriptors it was started with (ls's own listing descriptor among
  // them), its process's state and its environment, then ends with the status the test set,
  // after the hold the test set.
  writeFileSync(
    join(bin, "xdg-open"),
    `#!/bin/sh
status=0
hold=0
[ -f "${openerStatus}" ] && read -r status < "${openerStatus}"
[ -f "${openerHold}" ] && read -r hold < "${openerHold}"
ls -l /proc/self/fd > "${openerFds}"
cat /proc/$$/stat /proc/$$/status > "${openerProcess}"
env -0 > "${openerEnvironment}"
printf '%s\\n' "$*" >> "${openedLog}"
[ "$hold" = 0 ] || sleep "$hold"
exit "$status"
`,
  );
  chmodSync(join(bin, "xdg-open"), 0o755);
  const applications = join(home, "data", "applications");
  const port = await freePort();
  const env = {
    ...process.env,
    DISPLAY: display,
    QT_QPA_PLATFORM: "xcb",
    HOME: home,
    XDG_DATA_HOME: join(home, "data"),
    XDG_CACHE_HOME: join(home, "cache"),
    XDG_CONFIG_HOME: join(home, "config"),
    XDG_RUNTIME_DIR: home,
    PATH: `${bin}:${process.env.PATH}`,
    QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
    ...extra,
  };
  const child = spawn(executable, args, { env, stdio: ["ignore", "pipe", "pipe"] });
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  child.stdout.on("data", () => {});
  const exited = new Promise((resolve) => child.on("exit", (code, signal) => resolve({ code, signal })));
  const program = {
    child,
    port,
    home,
    exited,
    stderr: () => stderr,
    opened: () => (existsSync(openedLog) ? readFileSync(openedLog, "utf8").split("\n").filter(Boolean) : []),
    // The descriptors the last opener was started with, without the one ls listed them through.
    openerDescriptors: () =>
      readFileSync(openerFds, "utf8")
        .split("\n")
        .map((line) => / (\d+) -> (.*)$/.exec(line))
        .filter((found) => found && !/^\/proc\/\d+\/fd$/.test(found[2]))
        .map((found) => Number(found[1])),
    // The last opener's process: its id, process group, session, and the signals it ignores and
    // blocks (bit masks).
    openerProcess: () => processState(readFileSync(openerProcess, "utf8")),
    openerEnvironment: () =>
      Object.fromEntries(
        readFileSync(openerEnvironment, "utf8")
          .split("\0")
          .filter(Boolean)
          .map((entry) => [entry.slice(0, entry.indexOf("=")), entry.slice(entry.indexOf("=") + 1)]),
      ),
    // How the stand-in ends from now on: its exit status, and seconds it keeps running first.
    setOpener: ({ status = 0, hold = 0 } = {}) => {
      writeFileSync(openerStatus, String(status));
      writeFileSync(openerHold, String(hold));
    },
    // A program registered with the desktop for the scheme's links, as an installed one would be.
    registerScheme: (scheme) => {
      mkdirSync(applications, { recursive: true });
      writeFileSync(
        join(applications, `morvast-e2e-${scheme}.desktop`),
        `[Desktop Entry]\nType=Application\nName=${scheme} stand-in\nExec=xdg-open %u\nMimeType=x-scheme-handler/${scheme};\n`,
      );
    },
    stop: () => stopProcess(child, exited, executable),
  };
  if (waitForPage) {
    await waitFor(async () => (await pageTargets(port)).some((t) => t.url === MAIN_PAGE), {
      timeout: 30000,
      what: "the main page",
    });
  }
  return program;
}

// A session on the main page once its own document has loaded: the target carries the page's address
// before the navigation commits, while the web view still shows its first, empty document.
export async function openMainPage(program) {
  const target = await waitFor(async () => (await pageTargets(program.port)).find((t) => t.url === MAIN_PAGE), {
    timeout: 30000,
    what: "the main page",
  });
  const page = await PageSession.open(target);
  await waitFor(() => page.evaluate(`location.href === ${JSON.stringify(MAIN_PAGE)} && document.readyState === "complete"`), {
    timeout: 30000,
    what: "the main page's document",
  });
  return page;
}

// The main page past the welcome gate: the welcome record stored, the page reloaded, and a session on
// the new document.
export async function openWelcomedPage(program, welcome) {
  const first = await openMainPage(program);
  await first.evaluate(`localStorage.setItem("morvast.intro.v1", ${JSON.stringify(JSON.stringify(welcome))})`);
  await first.evaluate("location.reload()").catch(() => undefined);
  first.close();
  return openMainPage(program);
}

// The test build: the program with the voice authority made by the build, the voice host at
// 127.0.0.1 and the Steam sites at the Steam double's fixed port.
export function launchTestBuild(options) {
  const executable = process.env.MORVAST_TEST_PROGRAM;
  if (!executable) throw new Error("MORVAST_TEST_PROGRAM is not set (run through CTest)");
  return launch(executable, options);
}

// Starts the Steam double's process at the port the test build names; resolves once it listens.
// serve(path, reply) scripts the answer for a path (reply: status, body, headers, location,
// delay_ms); requests() lists the request targets in arrival order.
export async function startSteamDouble() {
  const executable = process.env.MORVAST_STEAM_DOUBLE;
  if (!executable) throw new Error("MORVAST_STEAM_DOUBLE is not set (run through CTest)");
  const child = spawn(executable, [], { stdio: ["ignore", "pipe", "pipe"] });
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  const exited = new Promise((resolve) => child.on("exit", (code, signal) => resolve({ code, signal })));
  const listening = new Promise((resolve, reject) => {
    let text = "";
    child.stdout.on("data", (chunk) => {
      text += chunk;
      const end = text.indexOf("\n");
      if (end >= 0) resolve(JSON.parse(text.slice(0, end)));
    });
    exited.then(({ code, signal }) => reject(new Error(`the Steam double ended (${code ?? signal}): ${stderr}`)));
  });
  const ports = await withinLimit(listening, 20000, "the Steam double's ports");
  const control = `http://127.0.0.1:${ports.control}`;
  const ask = async (path, init) => {
    const response = await fetch(`${control}${path}`, init);
    const answer = await response.json();
    if (!response.ok) throw new Error(`Steam double ${path}: ${answer.error}`);
    return answer;
  };
  return {
    port: ports.https,
    base: `https://127.0.0.1:${ports.https}`,
    serve: (path, reply = {}) => ask("/serve", { method: "POST", body: JSON.stringify({ path, ...reply }) }),
    requests: async () => (await ask("/requests")).requests,
    stderr: () => stderr,
    stop: () => stopProcess(child, exited, "the Steam double"),
  };
}
