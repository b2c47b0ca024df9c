// Checks of the built documents and the font-face sheet; each returns one line per problem.

export const fontSubsets = [
  ["cyrillic-ext", "U+0460-052F,U+1C80-1C8A,U+20B4,U+2DE0-2DFF,U+A640-A69F,U+FE2E-FE2F"],
  ["cyrillic", "U+0301,U+0400-045F,U+0490-0491,U+04B0-04B1,U+2116"],
  [
    "vietnamese",
    "U+0102-0103,U+0110-0111,U+0128-0129,U+0168-0169,U+01A0-01A1,U+01AF-01B0,U+0300-0301,U+0303-0304,U+0308-0309,U+0323,U+0329,U+1EA0-1EF9,U+20AB",
  ],
  [
    "latin-ext",
    "U+0100-02BA,U+02BD-02C5,U+02C7-02CC,U+02CE-02D7,U+02DD-02FF,U+0304,U+0308,U+0329,U+1D00-1DBF,U+1E00-1E9F,U+1EF2-1EFF,U+2020,U+20A0-20AB,U+20AD-20C0,U+2113,U+2C60-2C7F,U+A720-A7FF",
  ],
  [
    "latin",
    "U+0000-00FF,U+0131,U+0152-0153,U+02BB-02BC,U+02C6,U+02DA,U+02DC,U+0304,U+0308,U+0329,U+2000-206F,U+20AC,U+2122,U+2191,U+2193,U+2212,U+2215,U+FEFF,U+FFFD",
  ],
];

// The sheet holds exactly the five faces, in subset order, and nothing else.
export function fontSheetProblems(css) {
  const problems = [];
  const faces = [...css.matchAll(/@font-face\{([^}]*)\}/g)];
  const rest = css.replace(/@font-face\{[^}]*\}/g, "").trim();
  if (rest !== "") problems.push(`font-face sheet holds more than faces: ${rest.slice(0, 80)}`);
  if (faces.length !== fontSubsets.length) problems.push(`expected 5 faces, found ${faces.length}`);
  faces.forEach(([, body], i) => {
    const [subset, ranges] = fontSubsets[i] ?? ["?", ""];
    const declarations = Object.fromEntries(
      body.split(";").map((d) => {
        const colon = d.indexOf(":");
        return [d.slice(0, colon).trim(), d.slice(colon + 1).trim()];
      }),
    );
    const expected = {
      "font-family": /^["']?Nunito Variable["']?$/,
      "font-style": /^normal$/,
      "font-display": /^swap$/,
      "font-weight": /^200 1000$/,
      src: new RegExp(`^url\\(/assets/nunito-${subset}-wght-normal-[A-Za-z0-9_-]{8}\\.woff2\\) format\\(["']woff2-variations["']\\)$`),
      "unicode-range": new RegExp(`^${ranges.replaceAll("+", "\\+")}$`),
    };
    for (const [name, pattern] of Object.entries(expected)) {
      if (!pattern.test(declarations[name] ?? "")) problems.push(`face ${i + 1} (${subset}): ${name} is "${declarations[name] ?? ""}"`);
    }
    if (Object.keys(declarations).length !== Object.keys(expected).length) {
      problems.push(`face ${i + 1} (${subset}): unexpected declarations`);
    }
  });
  return problems;
}

const headOrder = [
  ["module script", /^<script type="module" crossorigin src="(\/assets\/[^"]+\.js)"><\/script>$/],
  ["shared preload", /^<link rel="modulepreload" crossorigin href="(\/assets\/index-[^"]+\.js)">$/],
  ["font-face sheet", /^<link rel="stylesheet" crossorigin href="(\/assets\/index-[^"]+\.css)">$/],
  ["page sheet", /^<link rel="stylesheet" crossorigin href="(\/assets\/[^"]+\.css)">$/],
];

// A page document: language, character set, viewport, title, icon, one empty root, and its
// references in order. Returns the problems and the four referenced paths.
export function documentProblems(html, { title, icon, script, sheet }) {
  const problems = [];
  const need = (what, ok) => ok || problems.push(`${what} missing or wrong`);
  need('lang "ru"', /<html lang="ru">/.test(html));
  need("UTF-8 character set", /<meta charset="UTF-8"\s*\/?>/.test(html));
  need("viewport", /<meta name="viewport" content="width=device-width,initial-scale=1"\s*\/?>/.test(html));
  need(`title ${title}`, html.includes(`<title>${title}</title>`));
  need(`icon ${icon ?? "none"}`, icon ? html.includes(`<link rel="icon" href="${icon}"`) : !/rel="icon"/.test(html));
  need("one empty #root", (html.match(/id="root"/g) ?? []).length === 1 && /<div id="root"><\/div>/.test(html));
  need("no inline script", !/<script(?![^>]*\bsrc=)[^>]*>/.test(html));

  const references = html
    .split("\n")
    .map((line) => line.trim())
    .filter((line) => /^<(script|link rel="(modulepreload|stylesheet)")/.test(line));
  const paths = [];
  if (references.length !== headOrder.length) problems.push(`expected 4 references, found ${references.length}`);
  headOrder.forEach(([what, pattern], i) => {
    const match = references[i]?.match(pattern);
    if (!match) problems.push(`reference ${i + 1} is not the ${what}: ${references[i] ?? "none"}`);
    paths.push(match?.[1]);
  });
  if (paths[0] && !script.test(paths[0])) problems.push(`module script ${paths[0]} is not the page's own`);
  if (paths[3] && !sheet.test(paths[3])) problems.push(`page sheet ${paths[3]} is not the page's own`);
  return { problems, paths };
}
