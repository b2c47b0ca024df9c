// Shared pieces of the browser tests: a tiny static server over the page build, and Chromium
// driven by Playwright with a fresh profile. The page build to serve comes from the global setup
// (MORVAST_DIST_DIR when given, else a fresh build into test-output/). Use `openPages()` for tabs
// in one persistent profile, `useBrowserPages()` for a fresh profile per page of the build, or
// `launchChromium()` for a browser of one's own; `buildFixture()` builds a test page of fixtures/.
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve, sep } from "node:path";
import { chromium, type Browser, type BrowserContext, type Page } from "playwright-core";
import type { InlineConfig } from "vite";
import { afterAll, beforeAll, expect, inject } from "vitest";
import { pageDefine } from "../../vite.config";
import { OUTPUT, buildInto } from "./pageBuild";

export { OUTPUT, WEB_ROOT, buildInto } from "./pageBuild";

export const FIXTURES = resolve(__dirname, "fixtures");

/** Builds fixtures/<name>.html with the pages' defines and JSX into test-output/<name>-fixture; resolves to the folder. */
export function buildFixture(name: string, config: InlineConfig = {}): Promise<string> {
  return buildInto(join(OUTPUT, `${name}-fixture`), {
    root: FIXTURES,
    configFile: false,
    base: "./",
    define: pageDefine,
    esbuild: { jsx: "automatic", jsxImportSource: "preact" },
    build: { rollupOptions: { input: join(FIXTURES, `${name}.html`) } },
    ...config,
  });
}

declare module "vitest" {
  export interface ProvidedContext {
    distDir: string;
  }
}

/** The page build the tests serve. */
export function distDir(): string {
  return inject("distDir");
}

const contentTypes: Record<string, string> = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".svg": "image/svg+xml",
  ".webp": "image/webp",
  ".wav": "audio/x-wav",
  ".woff2": "application/font-woff",
};

export interface ServedRequest {
  path: string;
  status: number;
}

export interface StaticServer {
  origin: string;
  requests: ServedRequest[];
  misses(): ServedRequest[]; // failed requests made by the pages
  close(): Promise<void>;
}

// Serves a folder read-only; every path that names no file is a miss (404), recorded.
export async function serveDist(root = distDir()): Promise<StaticServer> {
  if (!existsSync(root)) throw new Error(`No page build at ${root}; run npm run build`);
  const requests: ServedRequest[] = [];
  const server: Server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url ?? "/", "http://localhost").pathname);
    const file = normalize(join(root, path === "/" ? "index.html" : path));
    const inside = file.startsWith(root + sep);
    const found = inside && existsSync(file) && statSync(file).isFile();
    requests.push({ path, status: found ? 200 : 404 });
    if (!found) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "content-type": contentTypes[extname(file)] ?? "application/octet-stream" });
    response.end(readFileSync(file));
  });
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  const { port } = server.address() as AddressInfo;
  return {
    origin: `http://127.0.0.1:${port}`,
    requests,
    // The browser's own icon probe on a page without an icon is not a request of the pages.
    misses: () => requests.filter((r) => r.status !== 200 && r.path !== "/favicon.ico"),
    close: () => new Promise((done) => server.close(() => done())),
  };
}

export function chromiumPath(): string {
  if (process.env.MORVAST_CHROMIUM) return process.env.MORVAST_CHROMIUM;
  return execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"], { encoding: "utf8" }).trim();
}

export const chromiumFlags = [
  "--headless",
  "--disable-gpu",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

/** A browser whose every new context starts from an empty profile; `switches` go after the common flags. */
export function launchChromium(switches: string[] = []): Promise<Browser> {
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args: [...chromiumFlags, ...switches] });
}

/** Every language with every theme, as [language, theme]: the appearances the pages are shown in. */
export const APPEARANCES = [
  ["ru", "dark"],
  ["ru", "light"],
  ["en", "dark"],
  ["en", "light"],
] as const;

/** The page fits its viewport: nothing scrolls the document either way. */
export async function expectFits(page: Page) {
  const overflow = await page.evaluate(() => ({
    width: document.documentElement.scrollWidth - innerWidth,
    height: document.documentElement.scrollHeight - innerHeight,
  }));
  expect(overflow.width).toBeLessThanOrEqual(0);
  expect(overflow.height).toBeLessThanOrEqual(0);
}

export interface Pages {
  server: StaticServer;
  context: BrowserContext;
  // A new tab on `path` of the served build; page errors and failed requests are collected.
  open(path: string): Promise<OpenedPage>;
  close(): Promise<void>;
}

export interface OpenedPage {
  page: Page;
  errors: string[];
  failedRequests: string[];
}

export async function openPages(): Promise<Pages> {
  const server = await serveDist();
  const profile = mkdtempSync(join(tmpdir(), "morvast-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
    headless: true,
    args: chromiumFlags,
  });
  return {
    server,
    context,
    async open(path) {
      const page = await context.newPage();
      const errors: string[] = [];
      const failedRequests: string[] = [];
      page.on("pageerror", (error) => errors.push(error.message));
      page.on("console", (message) => {
        if (message.type() === "error" && !message.location().url.endsWith("/favicon.ico")) {
          errors.push(message.text());
        }
      });
      page.on("requestfailed", (request) => failedRequests.push(request.url()));
      await page.goto(server.origin + path, { waitUntil: "load" });
      return { page, errors, failedRequests };
    },
    async close() {
      await context.close();
      await server.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

export interface PageOptions {
  viewport?: { width: number; height: number };
  init?: string; // a script run before the page's own, e.g. a stand-in bridge
}

/**
 * Serves the page build and runs one browser for the calling test file. The returned function opens the
 * build's main page in a fresh context: the optional init script first, then the stored keys (names without
 * the "morvast." prefix), seeded once per tab so that a reload keeps what the page stored since.
 */
export function useBrowserPages(): (stored?: Record<string, string>, options?: PageOptions) => Promise<Page> {
  let browser: Browser;
  let server: StaticServer;
  const contexts: BrowserContext[] = [];

  beforeAll(async () => {
    server = await serveDist();
    browser = await launchChromium();
  });

  afterAll(async () => {
    await Promise.all(contexts.map((context) => context.close()));
    await browser?.close();
    await server?.close();
  });

  return async (stored = {}, { viewport = { width: 1280, height: 760 }, init } = {}) => {
    const context = await browser.newContext({ viewport });
    contexts.push(context);
    if (init) await context.addInitScript(init);
    await context.addInitScript((entries: Record<string, string>) => {
      if (sessionStorage.getItem("seeded")) return;
      sessionStorage.setItem("seeded", "1");
      for (const [name, value] of Object.entries(entries)) localStorage.setItem(`morvast.${name}`, value);
    }, stored);
    const page = await context.newPage();
    await page.goto(server.origin);
    return page;
  };
}
