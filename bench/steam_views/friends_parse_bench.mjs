// parseFriendsPage beside the browser's DOMParser on the same friends pages, in Debian's Chromium:
// a 4 MiB page of 2,000 friend blocks (target: at most 0.5 of DOMParser's time), and whether the
// parser stays linear on one 4 MiB block and on 100,000 tiny blocks (each against half of it: a
// ratio near 2). Medians of alternating rounds, each case warmed up first.
//   node friends_parse_bench.mjs [chromium]
import { execFileSync } from "node:child_process";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

const web = fileURLToPath(new URL("../../web/", import.meta.url));
const require = createRequire(web);
const { build } = require("esbuild");
const { chromium } = require("playwright-core");

const ROUNDS = 9;
const TARGET = 0.5;

const bundle = await build({
  entryPoints: [fileURLToPath(new URL("../../web/src/main/steam/friends.ts", import.meta.url))],
  bundle: true,
  format: "iife",
  globalName: "friends",
  write: false,
  target: "chrome102",
});
const executablePath =
  process.argv[2] ?? execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"], { encoding: "utf8" }).trim();
const browser = await chromium.launch({ executablePath, headless: true, args: ["--disable-gpu", "--no-first-run"] });
try {
  const page = await browser.newPage();
  await page.addScriptTag({ content: bundle.outputFiles[0].text });
  const result = await page.evaluate(({ rounds }) => {
    const MIB = 1024 * 1024;
    const id = (n) => `7656119796${String(n).padStart(7, "0")}`;
    const head = '<html><body><div class="profile_header"></div><div id="friends_list">';
    const tail = "</div></body></html>";
    // A friend block the size of Steam's, padded to reach 4 MiB in 2,000 blocks; the padding of the one big
    // block comes before its name, so the name search crosses all of it.
    const filler = (size) => `<span class="friend_small_text">${"x".repeat(Math.max(0, size))}</span>`;
    const block = (n, size, paddingFirst = false) =>
      `<div class="selectable friend_block_v2 persona offline" data-steamid="${id(n)}" data-miniprofile="${n}">` +
      `<a class="selectable_overlay" href="https://steamcommunity.com/profiles/${id(n)}"></a>` +
      `<div class="player_avatar friend_block_link_overlay offline"><img src="https://avatars.example/${n}.jpg"></div>` +
      (paddingFirst ? filler(size) : "") +
      `<div class="friend_block_content">Friend ${n} &amp; co<br>${paddingFirst ? "" : filler(size)}</div></div>\n`;
    const pageOf = (count, blockSize) => head + Array.from({ length: count }, (_, n) => block(n, blockSize)).join("") + tail;
    const tinyPage = (count) =>
      head + Array.from({ length: count }, (_, n) => `<p class="friend_block_v2" data-steamid="${id(n)}"><b class="friend_block_content">F</b></p>`).join("") + tail;
    const typical = pageOf(2000, (4 * MIB) / 2000 - 420);
    const oneBlock = (size) => head + block(0, size, true) + tail;
    const pages = {
      oneBlock: oneBlock(4 * MIB),
      halfBlock: oneBlock(2 * MIB),
      tinyBlocks: tinyPage(100000),
      halfTiny: tinyPage(50000),
    };

    const viaDom = (html) => {
      const doc = new DOMParser().parseFromString(html, "text/html");
      const list = [];
      for (const element of doc.querySelectorAll(".friend_block_v2[data-steamid]")) {
        list.push({ id: element.getAttribute("data-steamid"), name: element.querySelector(".friend_block_content")?.firstChild?.textContent?.trim() });
      }
      return list;
    };
    const time = (run) => {
      const start = performance.now();
      const answer = run();
      return [performance.now() - start, answer];
    };
    const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
    const cases = {
      parser: () => friends.parseFriendsPage(typical),
      domParser: () => viaDom(typical),
      ...Object.fromEntries(Object.entries(pages).map(([name, html]) => [name, () => friends.parseFriendsPage(html)])),
    };
    const samples = Object.fromEntries(Object.keys(cases).map((name) => [name, []]));
    const counts = {};
    for (const [name, run] of Object.entries(cases)) counts[name] = time(run)[1].length;
    for (let round = 0; round < rounds; round++) {
      const order = round % 2 ? Object.keys(cases).reverse() : Object.keys(cases);
      for (const name of order) samples[name].push(time(cases[name])[0]);
    }
    const ms = Object.fromEntries(Object.entries(samples).map(([name, list]) => [name, median(list)]));
    const mib = { parser: typical.length / MIB, ...Object.fromEntries(Object.entries(pages).map(([name, html]) => [name, html.length / MIB])) };
    return { ms, counts, mib };
  }, { rounds: ROUNDS });

  const { ms, counts, mib } = result;
  const ratio = ms.parser / ms.domParser;
  console.log(`friends page of ${counts.parser} blocks, ${mib.parser.toFixed(2)} MiB (DOMParser read ${counts.domParser})`);
  console.log(`  parseFriendsPage ${ms.parser.toFixed(1)} ms, DOMParser ${ms.domParser.toFixed(1)} ms: ratio ${ratio.toFixed(3)} (target <= ${TARGET}: ${ratio <= TARGET ? "met" : "NOT met"})`);
  // Linear: twice the input takes about twice the time.
  console.log(`  one block of ${mib.oneBlock.toFixed(2)} MiB: ${ms.oneBlock.toFixed(2)} ms; of ${mib.halfBlock.toFixed(2)} MiB: ${ms.halfBlock.toFixed(2)} ms; ratio ${(ms.oneBlock / ms.halfBlock).toFixed(2)} (linear: about 2)`);
  console.log(`  ${counts.tinyBlocks} tiny blocks: ${ms.tinyBlocks.toFixed(1)} ms; ${counts.halfTiny}: ${ms.halfTiny.toFixed(1)} ms; ratio ${(ms.tinyBlocks / ms.halfTiny).toFixed(2)} (linear: about 2)`);
} finally {
  await browser.close();
}
