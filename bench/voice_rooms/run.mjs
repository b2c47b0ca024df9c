// The live rooms feed in the real engine: a `list` reply of 50 rooms read and painted, as cards and as a
// table, beside the demo feed painting the same 50 rooms in the same run (the baseline). Target: ≤ 1.5 ×.
// Usage: node --experimental-websocket bench/voice_rooms/run.mjs <program>
import { openEngine } from "../engine_page.mjs";

const engine = await openEngine(process.argv[2], "../bench/voice_rooms/bench_entry.tsx");
let code = 1;
try {
  const result = await engine.page.evaluate(`(() => {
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
  let ok = true;
  for (const [name, { live, demo }] of Object.entries(result)) {
    const ratio = live / demo;
    ok &&= ratio <= 1.5;
    console.log(`${name.padEnd(6)} live ${live.toFixed(2)} ms  demo ${demo.toFixed(2)} ms  ratio ${ratio.toFixed(2)} x`);
  }
  console.log(ok ? "within target: ≤ 1.5 ×" : "OUTSIDE the target");
  code = ok ? 0 : 2;
} catch (error) {
  console.error(error);
} finally {
  await engine.close();
}
process.exit(code);
