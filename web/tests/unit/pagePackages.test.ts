// @vitest-environment node
import { execFileSync } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

const SCRIPT = join(dirname(fileURLToPath(import.meta.url)), "../../../scripts/page-packages.sh");

let root: string;
let web: string;
let calls: string;

// A stand-in npm that records each call and, like npm ci, replaces node_modules; it fails when told to.
function fakeNpm(bin: string) {
  mkdirSync(bin);
  const npm = join(bin, "npm");
  writeFileSync(
    npm,
    `#!/usr/bin/env bash\necho "$*" >> "${calls}"\nrm -rf node_modules\nmkdir node_modules\n[ -z "$FAIL_NPM" ] || exit 1\n`,
  );
  chmodSync(npm, 0o755);
}

function install(env: Record<string, string> = {}): boolean {
  try {
    execFileSync("bash", [SCRIPT, web], {
      env: { ...process.env, PATH: `${join(root, "bin")}:${process.env.PATH}`, ...env },
      stdio: "pipe",
    });
    return true;
  } catch {
    return false;
  }
}

const npmCalls = () => (existsSync(calls) ? readFileSync(calls, "utf8").trim().split("\n") : []);

beforeEach(() => {
  root = mkdtempSync(join(tmpdir(), "morvast-packages-"));
  web = join(root, "web");
  calls = join(root, "calls.txt");
  mkdirSync(web);
  writeFileSync(join(web, "package.json"), '{"name":"pages"}\n');
  writeFileSync(join(web, "package-lock.json"), '{"lockfileVersion":3}\n');
  fakeNpm(join(root, "bin"));
});

afterEach(() => {
  rmSync(root, { recursive: true, force: true });
});

describe("page package install", () => {
  it("installs on the first start and not again while the package files stay the same", () => {
    expect(install()).toBe(true);
    expect(install()).toBe(true);
    expect(npmCalls()).toEqual(["ci --no-audit --no-fund"]);
  });

  it.each([
    { name: "the lock file", file: "package-lock.json", text: '{"lockfileVersion":3,"packages":{}}\n' },
    { name: "the package list", file: "package.json", text: '{"name":"pages","private":true}\n' },
  ])("installs again after a change of $name", ({ file, text }) => {
    install();
    writeFileSync(join(web, file), text);
    install();
    install();
    expect(npmCalls()).toHaveLength(2);
  });

  it("installs again when node_modules went away", () => {
    install();
    rmSync(join(web, "node_modules"), { recursive: true });
    install();
    expect(npmCalls()).toHaveLength(2);
  });

  it("reports a failed install and tries again on the next start", () => {
    expect(install({ FAIL_NPM: "1" })).toBe(false);
    expect(install()).toBe(true);
    expect(install()).toBe(true);
    expect(npmCalls()).toHaveLength(2);
  });
});
