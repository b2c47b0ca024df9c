import { readdirSync, readFileSync } from "node:fs";
import { join, relative } from "node:path";
import ts from "typescript";
import { describe, expect, it } from "vitest";
import { englishText } from "../../src/main/i18n/table";

const SOURCE_ROOT = join(__dirname, "../../src");
const CYRILLIC = /[\u0400-\u04FF]/;
// The table holds the Russian texts themselves; every other module only names them.
const TABLE_MODULE = "main/i18n/table.ts";
// Russian literals that are never translated, each with the reason. Keep this short and honest.
const NOT_TRANSLATED: ReadonlyArray<{ file: string; text: string; why: string }> = [
  { file: "main/appearance/appearancePanel.tsx", text: "Русский", why: "each language is named in itself" },
  { file: "main/overlay/overlayRoster.ts", text: "Оверлей недоступен", why: "a console warning, never shown on the page" },
];

interface Finding {
  line: number;
  text: string;
  problem: "not in the table" | "shown untranslated";
}

/** Russian texts of one source file that the translation table cannot serve. */
function findUntranslatable(fileName: string, source: string): Finding[] {
  const kind = fileName.endsWith(".tsx") ? ts.ScriptKind.TSX : ts.ScriptKind.TS;
  const file = ts.createSourceFile(fileName, source, ts.ScriptTarget.Latest, true, kind);
  const findings: Finding[] = [];
  const note = (node: ts.Node, text: string, problem: Finding["problem"]) => {
    const leadingSpace = ts.isJsxText(node) ? node.text.length - node.text.trimStart().length : 0;
    const line = file.getLineAndCharacterOfPosition(node.getStart(file) + leadingSpace).line + 1;
    findings.push({ line, text, problem });
  };

  const visit = (node: ts.Node): void => {
    if (ts.isJsxText(node)) {
      if (CYRILLIC.test(node.text)) note(node, node.text.trim(), "shown untranslated");
    } else if (ts.isStringLiteral(node) && ts.isJsxAttribute(node.parent)) {
      if (CYRILLIC.test(node.text)) note(node, node.text, "shown untranslated");
    } else if (
      ts.isStringLiteral(node) ||
      ts.isNoSubstitutionTemplateLiteral(node) ||
      ts.isTemplateHead(node) ||
      ts.isTemplateMiddle(node) ||
      ts.isTemplateTail(node)
    ) {
      if (CYRILLIC.test(node.text) && englishText(node.text) === undefined) note(node, node.text, "not in the table");
    }
    ts.forEachChild(node, visit);
  };
  visit(file);
  return findings;
}

function pageSources(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return pageSources(path);
    return /\.tsx?$/.test(entry.name) && !entry.name.endsWith(".d.ts") ? [path] : [];
  });
}

describe("the scan of Russian texts", () => {
  it.each([
    ['const a = "Чат";', []],
    ['const a = translate("Нет такого текста");', [{ line: 1, text: "Нет такого текста", problem: "not in the table" }]],
    ["const a = `Игра · ${name}`;", [{ line: 1, text: "Игра · ", problem: "not in the table" }]],
    ["const a = `${n} из ${m}`;", [{ line: 1, text: " из ", problem: "not in the table" }]],
    ["const a = `x ${n}Снять права`;", []],
    ["const a = `Неизвестно`;", [{ line: 1, text: "Неизвестно", problem: "not in the table" }]],
    ["const a = 'Lethal Company';", []],
  ])("finds in %j: %j", (source, expected) => {
    expect(findUntranslatable("fixture.ts", source)).toEqual(expected);
  });

  it("finds Russian shown in markup without translation", () => {
    const source = 'const v = (\n  <button aria-label="Закрыть">\n    Продолжить\n  </button>\n);\nconst w = <p>{translate("Чат")}</p>;';
    expect(findUntranslatable("fixture.tsx", source)).toEqual([
      { line: 2, text: "Закрыть", problem: "shown untranslated" },
      { line: 3, text: "Продолжить", problem: "shown untranslated" },
    ]);
  });
});

describe("page sources", () => {
  const files = pageSources(SOURCE_ROOT).map((path) => relative(SOURCE_ROOT, path).split("\\").join("/"));

  it("covers the page modules", () => {
    expect(files).toContain("main/main.tsx");
    expect(files).toContain(TABLE_MODULE);
  });

  it("show only Russian texts the table translates", () => {
    const problems = files
      .filter((file) => file !== TABLE_MODULE)
      .flatMap((file) =>
        findUntranslatable(file, readFileSync(join(SOURCE_ROOT, file), "utf8"))
          .filter((finding) => !NOT_TRANSLATED.some((allowed) => allowed.file === file && allowed.text === finding.text))
          .map((finding) => `${file}:${finding.line} ${finding.problem}: ${JSON.stringify(finding.text)}`),
      );
    expect(problems).toEqual([]);
  });
});
