// The real program on a private X display (Xvfb with openbox), its web views reached over the
// DevTools protocol, and a small X client (x_probe) to make and look at windows.
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { PageSession, pageTargets, waitFor } from "../../e2e/cdp.mjs";

export const MAIN_TITLE = "MORVAST \u00b7 0.17.0";
export const OVERLAY_TITLE = "MORVAST \u00b7 Overlay";
// The exit code CTest takes for a skipped script.
const SKIPPED = 77;

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

export class ProgramSession {
  #children = [];
  #home = mkdtempSync(join(tmpdir(), "morvast-overlay-"));

  constructor(program, probe) {
    this.program = program;
    this.probe = probe;
  }

  // False when Xvfb is not installed.
  async start() {
    if (!(await this.#startDisplay())) return false;
    this.#startChild("openbox", ["--sm-disable"], { env: this.env() });
    this.x("wm-ready", "10000");
    this.port = await freePort();
    this.process = this.#startChild(this.program, [], {
      env: {
        ...this.env(),
        HOME: this.#home,
        XDG_RUNTIME_DIR: this.#home,
        QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${this.port}`,
      },
    });
    return true;
  }

  env() {
    return { ...process.env, DISPLAY: this.display };
  }

  x(...args) {
    return execFileSync(this.probe, args, { env: this.env(), encoding: "utf8" }).trim();
  }

  windowByTitle(title) {
    const ids = this.x("find", title).split("\n").filter(Boolean);
    return ids.length === 1 ? ids[0] : null;
  }

  inspect(id) {
    return JSON.parse(this.x("inspect", id));
  }

  // The overlay window once the window system shows it; resolves to its id.
  overlayOnScreen() {
    return waitFor(
      () => {
        const id = this.windowByTitle(OVERLAY_TITLE);
        return id && this.inspect(id).viewable ? id : null;
      },
      { what: "the overlay window on screen" },
    );
  }

  // A window of another program with the given class, made active; resolves to its id.
  async startGame(className) {
    const game = this.#startChild(this.probe, ["game", className], {
      env: this.env(),
      stdio: ["pipe", "pipe", "inherit"],
    });
    return new Promise((resolve) => game.stdout.once("data", (d) => resolve(String(d).trim())));
  }

  // The page whose address ends with `/name`, once its bridge exists.
  async page(name) {
    const target = await waitFor(
      async () => (await pageTargets(this.port)).find((t) => t.url.endsWith(`/${name}`)),
      { what: `the page ${name}` },
    );
    const page = await PageSession.open(target);
    await waitFor(() => page.evaluate("Boolean(window.__MORVAST_IPC__)"), { what: `the bridge of ${name}` });
    return page;
  }

  // Newest first, each ended before the next, so that the X server goes last.
  async close() {
    for (const child of this.#children.reverse()) {
      if (child.exitCode !== null || child.signalCode !== null) continue;
      const ended = new Promise((resolve) => child.once("exit", resolve));
      child.kill("SIGTERM");
      const timer = setTimeout(() => child.kill("SIGKILL"), 5000);
      await ended;
      clearTimeout(timer);
    }
    rmSync(this.#home, { recursive: true, force: true });
  }

  #startChild(command, args, options = {}) {
    const child = spawn(command, args, { stdio: ["ignore", "ignore", "inherit"], ...options });
    child.on("error", () => {});
    this.#children.push(child);
    return child;
  }

  // Xvfb picks a free display number itself and writes it to descriptor 3.
  async #startDisplay() {
    const server = this.#startChild(
      "Xvfb",
      ["-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"],
      { stdio: ["ignore", "ignore", "ignore", "pipe"] },
    );
    const spawned = await new Promise((resolve) => {
      server.once("spawn", () => resolve(true));
      server.once("error", () => resolve(false));
    });
    if (!spawned) return false;
    const number = await new Promise((resolve, reject) => {
      let text = "";
      server.stdio[3].on("data", (chunk) => {
        text += chunk;
        if (text.includes("\n")) resolve(text.trim());
      });
      server.once("exit", () => reject(new Error("Xvfb ended before it chose a display")));
    });
    this.display = `:${number}`;
    return true;
  }
}

// Runs `script` on a started session of the program and probe the command line names, then ends the
// process with the code the script returns: 1 when it throws, 77 (skipped) when Xvfb is not installed.
export async function runSession(script) {
  const session = new ProgramSession(...process.argv.slice(2, 4));
  let code = 1;
  try {
    if (await session.start()) {
      code = await script(session);
    } else {
      console.log("Xvfb is not installed: skipped");
      code = SKIPPED;
    }
  } catch (error) {
    console.error(error);
  } finally {
    await session.close();
  }
  process.exit(code);
}
