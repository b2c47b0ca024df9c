// Picture preparation in the real engine. Memory: the program's process-tree PSS while `prepareImage`
// refuses a 261 KB PNG of 16,384 × 16,384 pixels (1 GB once decoded), against the idle page just before
// (target ≤ +16 MB). Time and peak memory for a 40-megapixel JPEG, beside a bare decode, draw and encode
// of the same file (the baseline), in one run.
// Usage: node --experimental-websocket bench/pictures/run.mjs <program>
import { execFileSync } from "node:child_process";
import { createServer } from "node:http";
import { deflateSync } from "node:zlib";
import { pssKiB } from "../pss.mjs";
import { openEngine } from "../engine_page.mjs";

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
const crc32 = (bytes) => {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
};
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "latin1");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])));
  return Buffer.concat([head, data, crc]);
}
// A real, complete grey PNG: every row filter 0, every pixel 0.
function hugePng(side) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(side, 0);
  header.writeUInt32BE(side, 4);
  header.set([8, 0, 0, 0, 0], 8);
  const pixels = deflateSync(Buffer.alloc(side * (side + 1)), { level: 9 });
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk("IHDR", header), chunk("IDAT", pixels), chunk("IEND", Buffer.alloc(0))]);
}

const files = {
  "/huge.png": { type: "image/png", bytes: hugePng(16384) },
  "/photo.jpg": {
    type: "image/jpeg",
    bytes: execFileSync("convert", ["-size", "8000x5000", "gradient:#d04070-#3060c0", "-quality", "90", "jpg:-"], { maxBuffer: 1 << 28 }),
  },
};
const server = createServer((request, response) => {
  const file = files[request.url];
  response.writeHead(file ? 200 : 404, { "content-type": file?.type ?? "text/plain", "access-control-allow-origin": "*" });
  response.end(file?.bytes);
});
await new Promise((done) => server.listen(0, "127.0.0.1", done));
const origin = `http://127.0.0.1:${server.address().port}`;

const engine = await openEngine(process.argv[2], "../bench/pictures/bench_entry.ts");
const settle = (ms) => new Promise((done) => setTimeout(done, ms));
const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

// Runs a page expression while sampling memory; the peak above the level just before it, in MB.
async function sampled(expression) {
  await settle(1500);
  const before = pssKiB(engine.pid);
  let peak = before;
  let running = true;
  const sampler = (async () => {
    while (running) {
      peak = Math.max(peak, pssKiB(engine.pid));
      await settle(20);
    }
  })();
  const started = performance.now();
  const value = await engine.page.evaluate(expression);
  const ms = performance.now() - started;
  running = false;
  await sampler;
  return { value, ms, before, peakMB: (peak - before) / 1024 };
}

const load = (path, name) =>
  `fetch(${JSON.stringify(origin + path)}).then((r) => r.blob()).then((b) => (window.${name} = new File([b], ${JSON.stringify(path.slice(1))}, { type: b.type })), () => false).then(() => true)`;

let code = 1;
try {
  await engine.page.evaluate(load("/huge.png", "hugeFile"));
  await engine.page.evaluate(load("/photo.jpg", "photoFile"));
  console.log(`files: PNG ${(files["/huge.png"].bytes.length / 1024).toFixed(0)} KB of 16,384 × 16,384; JPEG ${(files["/photo.jpg"].bytes.length / 1048576).toFixed(1)} MB of 8,000 × 5,000`);

  const refusal = await sampled(`bench.prepareImage(window.hugeFile).then(() => "accepted", (e) => e.message)`);
  console.log(`refusing the PNG: "${refusal.value}" in ${refusal.ms.toFixed(1)} ms, peak +${refusal.peakMB.toFixed(1)} MB over the idle page (${(refusal.before / 1024).toFixed(0)} MB, baseline); target ≤ +16 MB`);

  const prepared = [];
  const bare = [];
  for (let round = 0; round < 3; round++) {
    const run = () => sampled(`bench.prepareImage(window.photoFile).then((text) => text.length, (e) => e.message)`);
    const base = () => sampled(`bench.decodeAndDraw(window.photoFile)`);
    if (round % 2) {
      bare.push(await base());
      prepared.push(await run());
    } else {
      prepared.push(await run());
      bare.push(await base());
    }
  }
  const time = median(prepared.map((r) => r.ms));
  const baseTime = median(bare.map((r) => r.ms));
  console.log(
    `40-MP JPEG: prepareImage ${time.toFixed(0)} ms, peak +${median(prepared.map((r) => r.peakMB)).toFixed(0)} MB (picture text ${prepared[0].value} characters); ` +
      `bare decode, draw and encode ${baseTime.toFixed(0)} ms, peak +${median(bare.map((r) => r.peakMB)).toFixed(0)} MB; time ratio ${(time / baseTime).toFixed(2)} x`,
  );
  code = refusal.value !== "accepted" && refusal.peakMB <= 16 && typeof prepared[0].value === "number" ? 0 : 2;
  console.log(code === 0 ? "within target: the refusal stays under +16 MB" : "OUTSIDE the target");
} catch (error) {
  console.error(error);
} finally {
  await engine.close();
  server.close();
}
process.exit(code);
