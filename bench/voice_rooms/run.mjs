// The live rooms' speed, each figure beside a baseline measured in the same run:
// 1. The feed in the real engine: a `list` reply of 50 rooms read and painted, as cards and as a table,
//    beside the demo feed painting the same 50 rooms (median of 31; target ≤ 1.5 ×).
// 2. Switching rooms during a call in the test build, "Завершить и перейти" to ready in the new room,
//    beside a fresh join from the feed (p50 and p90 of 18 each, interleaved; target p50 ≤ 1.5 ×).
// Exit code 0 within both targets, 2 outside one, 1 on an error.
// Runs in a network namespace with a default route (the service binds the voice host's port, and the
// engine offers media candidates only on such an address).
// Usage: node --experimental-websocket bench/voice_rooms/run.mjs <program> <test program>
import { openEngine } from "../engine_page.mjs";
import { switchFigures } from "./roomSwitch.mjs";

const TARGET = 1.5;
const [program, testProgram] = process.argv.slice(2);
if (!program || !testProgram) {
  console.error("Usage: run.mjs <program> <test program>");
  process.exit(1);
}

async function paintFigures() {
  const engine = await openEngine(program, "../bench/voice_rooms/bench_entry.tsx");
  try {
    return await engine.page.evaluate(`(() => {
      const reply = bench.listReply(50);
      const median = (values) => values.sort((a, b) => a - b)[values.length >> 1];
      const time = (fn) => { const start = performance.now(); fn(); return performance.now() - start; };
      const compare = (table) => {
        for (let i = 0; i < 5; i++) { bench.paintLive(reply, table); bench.paintDemo(50, table); }
        const live = [];
        const demo = [];
        for (let round = 0; round < 31; round++) {
          if (round % 2) { demo.push(time(() => bench.paintDemo(50, table))); live.push(time(() => bench.paintLive(reply, table))); }
          else { live.push(time(() => bench.paintLive(reply, table))); demo.push(time(() => bench.paintDemo(50, table))); }
        }
        return { live: median(live), demo: median(demo) };
      };
      return { cards: compare(false), table: compare(true) };
    })()`);
  } finally {
    await engine.close();
  }
}

function quantile(values, q) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

let code = 1;
try {
  let ok = true;
  for (const [name, { live, demo }] of Object.entries(await paintFigures())) {
    const ratio = live / demo;
    ok &&= ratio <= TARGET;
    console.log(`paint ${name.padEnd(6)} live ${live.toFixed(2)} ms  demo ${demo.toFixed(2)} ms  ratio ${ratio.toFixed(2)} ×`);
  }
  const { switches, joins } = await switchFigures(testProgram);
  const ratios = {};
  for (const [label, q] of [["p50", 0.5], ["p90", 0.9]]) {
    const switched = quantile(switches, q);
    const joined = quantile(joins, q);
    ratios[label] = switched / joined;
    console.log(`switch ${label}  switch ${switched.toFixed(0)} ms  fresh join ${joined.toFixed(0)} ms  ratio ${ratios[label].toFixed(2)} ×  (${switches.length} each)`);
  }
  ok &&= ratios.p50 <= TARGET;
  console.log(ok ? `within target: ≤ ${TARGET} ×` : "OUTSIDE the target");
  code = ok ? 0 : 2;
} catch (error) {
  console.error(error);
}
process.exit(code);
