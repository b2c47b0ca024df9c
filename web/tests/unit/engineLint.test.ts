// @vitest-environment node
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { ESLint } from "eslint";
import stylelint from "stylelint";
import { describe, expect, it } from "vitest";
// @ts-expect-error plain lint script without type declarations
import { chromeHas } from "../../scripts/engine-globals.mjs";

const WEB_ROOT = join(dirname(fileURLToPath(import.meta.url)), "../..");

async function pageScriptProblems(code: string): Promise<string[]> {
  const eslint = new ESLint({ cwd: WEB_ROOT });
  const [result] = await eslint.lintText(code, { filePath: join(WEB_ROOT, "src/shared/probe.ts") });
  return result.messages.map((message) => `${message.ruleId}: ${message.message}`);
}

describe("the page script lint against the program's engine", () => {
  const rows = [
    { name: "AbortSignal.timeout", code: "export const s = AbortSignal.timeout(5);", found: "AbortSignal.timeout" },
    { name: "AbortSignal.any", code: "export const s = AbortSignal.any([]);", found: "AbortSignal.any" },
    { name: "Object.groupBy", code: "export const g = Object.groupBy([1], String);", found: "Object.groupBy" },
    { name: "Promise.withResolvers", code: "export const p = Promise.withResolvers();", found: "Promise.withResolvers" },
    { name: "Array toSorted", code: "export const a = [2, 1].toSorted();", found: "toSorted" },
  ];
  it.each(rows)("fails on $name", async ({ code, found }) => {
    const problems = await pageScriptProblems(code);
    expect(problems.some((problem) => problem.includes(found) && problem.includes("102"))).toBe(true);
  });

  const passing = [
    { name: "an older static member", code: "export const s = AbortSignal.abort();" },
    { name: "an older global", code: "export const c = structuredClone({ a: 1 });" },
    {
      name: "a local of the same name",
      code: "export function f() { const AbortSignal = { timeout: (n: number) => n }; return AbortSignal.timeout(1); }",
    },
    { name: "a type position", code: "export type Timeout = typeof AbortSignal.timeout;" },
  ];
  it.each(passing)("passes $name", async ({ code }) => {
    expect(await pageScriptProblems(code)).toEqual([]);
  });
});

describe("chromeHas", () => {
  const rows = [
    { name: "added before", support: { version_added: "66" }, has: true },
    { name: "added in that version", support: { version_added: "102" }, has: true },
    { name: "added after", support: { version_added: "103" }, has: false },
    { name: "added at most then", support: { version_added: "≤79" }, has: true },
    { name: "removed before", support: { version_added: "50", version_removed: "90" }, has: false },
    { name: "behind a flag only", support: { version_added: "90", flags: [{ type: "preference" }] }, has: false },
    { name: "partial only", support: [{ version_added: "124" }, { version_added: "98", partial_implementation: true }], has: false },
    { name: "never", support: { version_added: false }, has: false },
    { name: "unknown", support: { version_added: null }, has: true },
    { name: "no Chrome data", support: undefined, has: true },
  ];
  it.each(rows)("$name: $has", ({ support, has }) => {
    expect(chromeHas({ support: { chrome: support } }, 102)).toBe(has);
  });
});

describe("the page style lint against the program's engine", () => {
  async function styleProblems(code: string): Promise<string[]> {
    const result = await stylelint.lint({
      code,
      codeFilename: join(WEB_ROOT, "src/shared/probe.css"),
      cwd: WEB_ROOT,
    });
    return result.results[0].warnings.map((warning) => warning.text);
  }
  const rows = [
    { name: ":has()", code: "label:has(input:focus) { outline: 0; }", fails: true },
    { name: "dvh", code: ".a { min-height: 100dvh; }", fails: true },
    { name: "container queries", code: "@container (min-width: 1px) { .a { color: red; } }", fails: true },
    { name: "unprefixed masks, which the engine has only prefixed", code: ".a { mask-image: none; }", fails: true },
    { name: ":focus-within", code: ".gameRow:focus-within { outline: 3px solid; }", fails: false },
    { name: "display: contents", code: ".voiceModule { display: contents; }", fails: false },
    { name: "vh", code: ".a { min-height: max(620px, 100vh); }", fails: false },
  ];
  it.each(rows)("$name fails: $fails", async ({ code, fails }) => {
    const problems = await styleProblems(code);
    expect(problems.length > 0).toBe(fails);
    if (fails) expect(problems.join("\n")).toContain("Chrome 102");
  });
});
