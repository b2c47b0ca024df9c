// Starts a virtual display with a window manager and the program on it, with its DevTools port
// open, a private data folder and a recording stand-in for xdg-open.
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, writeFileSync, chmodSync, readFileSync, existsSync, mkdirSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { PageSession, pageTargets, waitFor } from "./cdp.mjs";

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
  const xvfb = spawn("Xvfb", ["-displayfd", "1", "-screen", "0", `${SCREEN.width}x${SCREEN.height}x24`, "-nolisten", "tcp"], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  const number = await new Promise((resolve, reject) => {
    let text = "";
    xvfb.stdout.on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) resolve(text.trim());
    });
    xvfb.on("exit", (code) => reject(new Error(`Xvfb ended with ${code}`)));
  });
  const display = `:${number}`;
  const wm = spawn("openbox", ["--sm-disable"], { env: { ...process.env, DISPLAY: display }, stdio: "ignore" });
  await waitFor(() => {
    try {
      return execFileSync("xprop", ["-root", "-display", display, "_NET_SUPPORTING_WM_CHECK"]).toString().includes("window id");
    } catch {
      return false;
    }
  }, { what: "the window manager" });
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
  writeFileSync(join(bin, "xdg-open"), `#!/bin/sh\nprintf '%s\\n' "$*" >> "${openedLog}"\n`);
  chmodSync(join(bin, "xdg-open"), 0o755);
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
    stop() {
      if (child.exitCode === null) child.kill("SIGTERM");
      return exited;
    },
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
  const ports = await new Promise((resolve, reject) => {
    let text = "";
    child.stdout.on("data", (chunk) => {
      text += chunk;
      const end = text.indexOf("\n");
      if (end >= 0) resolve(JSON.parse(text.slice(0, end)));
    });
    exited.then(({ code, signal }) => reject(new Error(`the Steam double ended (${code ?? signal}): ${stderr}`)));
  });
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
    stop() {
      if (child.exitCode === null) child.kill("SIGTERM");
      return exited;
    },
  };
}
