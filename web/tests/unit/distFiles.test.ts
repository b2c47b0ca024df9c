import { describe, expect, it } from "vitest";
// @ts-expect-error plain build script without type declarations
import { distProblems } from "../../scripts/dist-files.mjs";

const games = [570, 730, 105600, 252490, 322330, 413150, 548430, 648800, 739630, 892970, 1509960, 1966720, 2881650, 3241660];
const fonts = ["cyrillic-ext", "cyrillic", "vietnamese", "latin-ext", "latin"];
const complete: string[] = [
  "index.html",
  "overlay.html",
  "assets/index-CJl9zZfs.js",
  "assets/index-7s15d-Sm.js",
  "assets/Pilot-DlOLA9kt.js",
  "assets/overlay-BZHty_x9.js",
  "assets/index-DJdCLeNm.css",
  "assets/index-DHZM-iK7.css",
  "assets/Pilot-B-zPRI1_.css",
  "assets/overlay-DbjrJBCe.css",
  ...fonts.map((f) => `assets/nunito-${f}-wght-normal-Ab12Cd34.woff2`),
  "anya.webp",
  "ilya.webp",
  "lera.webp",
  "max.webp",
  "katya.svg",
  "sasha.svg",
  ...games.map((id) => `${id}.webp`),
  "heart.svg",
  "smile.webp",
  "lobby-enter.wav",
  "lobby-exit.wav",
  "incoming.wav",
];

describe("distProblems", () => {
  it("accepts exactly the forty files", () => {
    expect(complete).toHaveLength(40);
    expect(distProblems(complete)).toEqual([]);
  });

  it.each([
    ["an extra polyfill script", [...complete, "assets/modulepreload-polyfill-B5Qt9EMX.js"], /unexpected file/],
    ["a missing sound", complete.filter((p) => p !== "incoming.wav"), /sounds: expected 3, found 2/],
    ["a missing voice style sheet", complete.filter((p) => !p.startsWith("assets/Pilot-") || p.endsWith(".js")), /voice module style sheet/],
    ["a third index script", [...complete, "assets/index-ZZZZZZZZ.js"], /main and shared scripts: expected 2, found 3/],
    ["a picture of an unknown game", [...complete.filter((p) => p !== "730.webp"), "731.webp"], /unexpected file: 731.webp/],
    ["an italic font face", [...complete, "assets/nunito-latin-wght-italic-Ab12Cd34.woff2"], /unexpected file/],
    ["an unhashed script", [...complete.filter((p) => p !== "assets/overlay-BZHty_x9.js"), "assets/overlay.js"], /overlay script/],
  ])("reports %s", (_what, files, problem) => {
    const problems: string[] = distProblems(files);
    expect(problems.join("\n")).toMatch(problem);
  });
});
