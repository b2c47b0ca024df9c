// From `sync_overlay` on the main page to the overlay page's next frame showing that roster, in the
// real program under Xvfb: ten players, one speaking, a new wave each push. Both pages read the same
// clock (time origin plus page time). Targets: p50 <= 40 ms, p95 <= 85 ms.
// Usage: node --experimental-websocket overlay_frame_bench.mjs <program> <x_probe>
import { waitFor } from "../../tests/e2e/cdp.mjs";
import { runSession } from "../../tests/overlay/e2e/program_session.mjs";

const PUSHES = 200;
const WARM_UP = 20;
const GAP_MS = 60;

const roster = (n) =>
  Array.from({ length: 10 }, (_, i) => ({
    id: `p${i}`,
    name: i === 0 ? `push ${n}` : `Player ${i}`,
    ...(i === 3 ? { wave: [((n % 10) + 1) / 10, 0.3, 0.6, 0.2] } : {}),
  }));

// On the overlay page: the first frame after each push's name is in the column.
const WATCH = `(() => {
  window.__frames = {};
  const root = document.getElementById("root");
  new MutationObserver(() => {
    const name = root.querySelector(".nickname")?.textContent ?? "";
    if (!name.startsWith("push ") || name in window.__frames) return;
    window.__frames[name] = -1;
    requestAnimationFrame(() => { window.__frames[name] = performance.timeOrigin + performance.now(); });
  }).observe(root, { subtree: true, childList: true, characterData: true });
  return true;
})()`;

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];

await runSession(async (session) => {
  const mainPage = await session.page("index.html");
  await session.startGame("UnityWndClass");
  await mainPage.evaluate(`window.__MORVAST_IPC__.invoke("sync_overlay", { players: ${JSON.stringify(roster(-1))} })`);
  await session.overlayOnScreen();
  const overlayPage = await session.page("overlay.html");
  await waitFor(() => overlayPage.evaluate(`document.querySelectorAll(".member").length === 10`), { what: "the first roster drawn" });
  await overlayPage.evaluate(WATCH);

  const sent = {};
  for (let n = 0; n < PUSHES + WARM_UP; n++) {
    sent[`push ${n}`] = await mainPage.evaluate(`(() => {
      const at = performance.timeOrigin + performance.now();
      window.__MORVAST_IPC__.invoke("sync_overlay", { players: ${JSON.stringify(roster(n))} });
      return at;
    })()`);
    await new Promise((resolve) => setTimeout(resolve, GAP_MS));
  }
  await new Promise((resolve) => setTimeout(resolve, 500));
  const frames = await overlayPage.evaluate("window.__frames");
  const latencies = Object.entries(sent)
    .slice(WARM_UP)
    .map(([name, at]) => (frames[name] > 0 ? frames[name] - at : undefined));
  const missed = latencies.filter((ms) => ms === undefined).length;
  const sorted = latencies.filter((ms) => ms !== undefined).sort((a, b) => a - b);
  const p50 = percentile(sorted, 50);
  const p95 = percentile(sorted, 95);
  console.log(`sync_overlay to the overlay's next frame, ${sorted.length} pushes of ten players (${missed} not seen):`);
  console.log(`  p50 ${p50.toFixed(1)} ms (target <= 40: ${p50 <= 40 ? "met" : "NOT met"}), p95 ${p95.toFixed(1)} ms (target <= 85: ${p95 <= 85 ? "met" : "NOT met"}), max ${sorted.at(-1).toFixed(1)} ms`);
  mainPage.close();
  overlayPage.close();
  return 0;
});
