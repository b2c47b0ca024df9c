// Link screening in the real engine: time per word of `screenLinks` on a 1,000-character message and on
// 1 MB of text, beside a bare split with an NFKC pass over the same text (the baseline), in one run.
// Targets: at most 2 µs per word, at most 5 × the baseline, and linear (1 MB costs per word what 1 KB does;
// a word of 200,000 characters costs per character what one of 20,000 does).
// Usage: node --experimental-websocket bench/links/run.mjs <program>
import { openEngine } from "../engine_page.mjs";

const engine = await openEngine(process.argv[2], "../bench/links/bench_entry.ts");
let code = 1;
try {
  const result = await engine.page.evaluate(`(() => {
    // Words a chat holds, none of them blocked, so every word is looked at.
    const words = ["привет", "го", "в", "пати", "сегодня?", "t.me/morvast", "ok", "3.14", "Dota", "2",
      "youtube.com/watch?v=dQw4w9WgXcQ", "ну", "давай", "😄", "через", "20:30", "steamcommunity.com/id/lera", "ладно,"];
    const text = (chars) => {
      const parts = [];
      let length = 0;
      for (let i = 0; length < chars; i++) {
        const word = words[i % words.length];
        parts.push(word);
        length += word.length + 1;
      }
      return parts.join(" ");
    };
    const median = (values) => values.sort((a, b) => a - b)[values.length >> 1];
    const measure = (fn, input, rounds) => {
      const times = [];
      for (let r = 0; r < rounds; r++) {
        const start = performance.now();
        fn(input);
        times.push(performance.now() - start);
      }
      return median(times);
    };
    const run = (chars, rounds, repeat) => {
      const input = text(chars);
      const count = input.split(/\\s+/u).length;
      const many = (fn) => (value) => { for (let i = 0; i < repeat; i++) fn(value); };
      // Warm up both, then alternate which goes first.
      measure(many(bench.screenLinks), input, 3);
      measure(many(bench.splitAndNormalise), input, 3);
      const screen = [];
      const bare = [];
      for (let round = 0; round < 5; round++) {
        if (round % 2) { bare.push(measure(many(bench.splitAndNormalise), input, rounds)); screen.push(measure(many(bench.screenLinks), input, rounds)); }
        else { screen.push(measure(many(bench.screenLinks), input, rounds)); bare.push(measure(many(bench.splitAndNormalise), input, rounds)); }
      }
      const unchanged = bench.screenLinks(input) === input;
      return { words: count, screenUsPerWord: (median(screen) * 1000) / (count * repeat), bareUsPerWord: (median(bare) * 1000) / (count * repeat), unchanged };
    };
    // One long word of what the number reading and the closing-mark strip look through, at two lengths:
    // time per character, which stays the same when the screening is linear in the word.
    const longWords = (chars) => ["1".repeat(chars), "0x".repeat(chars / 2), ",".repeat(chars) + "a.com", "1:".repeat(chars / 2)];
    const perChar = (chars, rounds, repeat) => {
      const inputs = longWords(chars);
      const all = () => { for (let i = 0; i < repeat; i++) inputs.forEach((word) => bench.screenLinks(word)); };
      measure(all, null, 2);
      return (measure(all, null, rounds) * 1000) / (chars * inputs.length * repeat);
    };
    const long = { shortUsPerChar: perChar(20000, 9, 10), longUsPerChar: perChar(200000, 9, 1) };
    return { small: run(1000, 9, 200), large: run(1 << 20, 3, 1), long };
  })()`);
  const line = (name, r) =>
    console.log(
      `${name.padEnd(16)} ${String(r.words).padStart(7)} words  screenLinks ${r.screenUsPerWord.toFixed(3)} µs/word  ` +
        `baseline ${r.bareUsPerWord.toFixed(3)} µs/word  ratio ${(r.screenUsPerWord / r.bareUsPerWord).toFixed(2)} x`,
    );
  line("1,000 characters", result.small);
  line("1 MB", result.large);
  const linear = result.large.screenUsPerWord / result.small.screenUsPerWord;
  console.log(`per-word cost at 1 MB against 1,000 characters: ${linear.toFixed(2)} x (linear ≈ 1)`);
  const longLinear = result.long.longUsPerChar / result.long.shortUsPerChar;
  console.log(
    `one long word: ${result.long.shortUsPerChar.toFixed(4)} µs/character at 20,000, ${result.long.longUsPerChar.toFixed(4)} at 200,000: ` +
      `${longLinear.toFixed(2)} x (linear ≈ 1)`,
  );
  const ok =
    result.small.unchanged &&
    result.large.unchanged &&
    [result.small, result.large].every((r) => r.screenUsPerWord <= 2 && r.screenUsPerWord / r.bareUsPerWord <= 5) &&
    linear <= 1.5 &&
    longLinear <= 1.5;
  console.log(ok ? "within targets: ≤ 2 µs per word, ≤ 5 ×, linear in words and in a word's length" : "OUTSIDE a target");
  code = ok ? 0 : 2;
} catch (error) {
  console.error(error);
} finally {
  await engine.close();
}
process.exit(code);
