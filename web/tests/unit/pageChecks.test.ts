import { describe, expect, it } from "vitest";
// @ts-expect-error plain build script without type declarations
import { documentProblems, fontSheetProblems, fontSubsets } from "../../scripts/page-checks.mjs";

const face = ([subset, ranges]: [string, string]) =>
  `@font-face{font-family:Nunito Variable;font-style:normal;font-display:swap;font-weight:200 1000;` +
  `src:url(/assets/nunito-${subset}-wght-normal-Ab12Cd34.woff2) format("woff2-variations");unicode-range:${ranges}}`;
const goodSheet = (fontSubsets as [string, string][]).map(face).join("");

describe("fontSheetProblems", () => {
  it("accepts the five faces in subset order", () => {
    expect(fontSheetProblems(goodSheet)).toEqual([]);
  });

  it.each([
    ["a missing face", goodSheet.replace(/@font-face\{[^}]*\}/, ""), /expected 5 faces/],
    ["another rule", `${goodSheet}.root{color:red}`, /more than faces/],
    ["a fixed weight", goodSheet.replace("font-weight:200 1000", "font-weight:400"), /font-weight/],
    ["plain woff2", goodSheet.replace('format("woff2-variations")', 'format("woff2")'), /src/],
    ["an italic face", goodSheet.replace("font-style:normal", "font-style:italic"), /font-style/],
    ["a changed range", goodSheet.replace("U+2116", "U+2117"), /unicode-range/],
    ["subsets out of order", (fontSubsets as [string, string][]).map(face).reverse().join(""), /face 1 \(cyrillic-ext\)/],
  ])("reports %s", (_what, css, problem) => {
    expect(fontSheetProblems(css).join("\n")).toMatch(problem);
  });
});

const goodDocument = `<!doctype html>
<html lang="ru">
  <head>
    <meta charset="UTF-8" />
    <link rel="icon" href="/heart.svg" />
    <meta name="viewport" content="width=device-width,initial-scale=1" />
    <title>MORVAST</title>
    <script type="module" crossorigin src="/assets/index-CJl9zZfs.js"></script>
    <link rel="modulepreload" crossorigin href="/assets/index-7s15d-Sm.js">
    <link rel="stylesheet" crossorigin href="/assets/index-DJdCLeNm.css">
    <link rel="stylesheet" crossorigin href="/assets/index-DHZM-iK7.css">
  </head>
  <body>
    <div id="root"></div>
  </body>
</html>
`;
const main = { title: "MORVAST", icon: "/heart.svg", script: /^\/assets\/index-/, sheet: /^\/assets\/index-/ };

describe("documentProblems", () => {
  it("accepts the main document and reports its references in order", () => {
    expect(documentProblems(goodDocument, main)).toEqual({
      problems: [],
      paths: ["/assets/index-CJl9zZfs.js", "/assets/index-7s15d-Sm.js", "/assets/index-DJdCLeNm.css", "/assets/index-DHZM-iK7.css"],
    });
  });

  const lines = goodDocument.split("\n");
  const swapped = [...lines];
  [swapped[8], swapped[9]] = [swapped[9], swapped[8]];
  it.each([
    ["sheets before the preload", swapped.join("\n"), /reference 2 is not the shared preload/],
    ["a reference without crossorigin", goodDocument.replace(' crossorigin href="/assets/index-7s15d-Sm.js"', ' href="/assets/index-7s15d-Sm.js"'), /reference 2/],
    ["an inline script", goodDocument.replace("</head>", "<script>1</script></head>"), /no inline script/],
    ["another language", goodDocument.replace('lang="ru"', 'lang="en"'), /lang/],
    ["a second root", goodDocument.replace("<div id=\"root\"></div>", '<div id="root"></div><div id="root"></div>'), /#root/],
    ["a missing icon", goodDocument.replace('<link rel="icon" href="/heart.svg" />', ""), /icon/],
    ["an absolute script address", goodDocument.replace('src="/assets/index-CJl9zZfs.js"', 'src="http://x/assets/index-CJl9zZfs.js"'), /reference 1/],
  ])("reports %s", (_what, html, problem) => {
    expect(documentProblems(html, main).problems.join("\n")).toMatch(problem);
  });

  it("reports the overlay script in the main document", () => {
    const html = goodDocument.replace("/assets/index-CJl9zZfs.js", "/assets/overlay-BZHty_x9.js");
    expect(documentProblems(html, main).problems.join("\n")).toMatch(/not the page's own/);
  });
});
