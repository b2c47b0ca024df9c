// Synthesises the three page sounds as 16-bit PCM WAV files into public/.
// Run: node scripts/make-sounds.mjs
import { writeFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

const publicDir = fileURLToPath(new URL("../public/", import.meta.url));

// A soft bell-like tone: a sine with a quiet octave partial, a 6 ms attack and an exponential ring.
function bell(t, freq, ringSeconds) {
  if (t < 0) return 0;
  const attack = Math.min(1, t / 0.006);
  const ring = Math.exp(-t / ringSeconds);
  const w = 2 * Math.PI * freq * t;
  return attack * ring * (Math.sin(w) + 0.18 * Math.sin(2 * w) * Math.exp(-t / 0.08));
}

// Raised-cosine fade from 1 at `from` to 0 at `to` (seconds).
function fadeOut(t, from, to) {
  if (t <= from) return 1;
  if (t >= to) return 0;
  return 0.5 * (1 + Math.cos((Math.PI * (t - from)) / (to - from)));
}

function normalise(channels, peakDb) {
  let peak = 0;
  for (const ch of channels) for (const v of ch) peak = Math.max(peak, Math.abs(v));
  const gain = 10 ** (peakDb / 20) / peak;
  return channels.map((ch) => ch.map((v) => v * gain));
}

function wav(channels, rate) {
  const frames = channels[0].length;
  const count = channels.length;
  const data = Buffer.alloc(frames * count * 2);
  for (let i = 0; i < frames; i++) {
    for (let c = 0; c < count; c++) {
      const v = Math.max(-1, Math.min(1, channels[c][i]));
      data.writeInt16LE(Math.round(v * 32767), (i * count + c) * 2);
    }
  }
  const header = Buffer.alloc(44);
  header.write("RIFF", 0, "ascii");
  header.writeUInt32LE(36 + data.length, 4);
  header.write("WAVE", 8, "ascii");
  header.write("fmt ", 12, "ascii");
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(1, 20);
  header.writeUInt16LE(count, 22);
  header.writeUInt32LE(rate, 24);
  header.writeUInt32LE(rate * count * 2, 28);
  header.writeUInt16LE(count * 2, 32);
  header.writeUInt16LE(16, 34);
  header.write("data", 36, "ascii");
  header.writeUInt32LE(data.length, 40);
  return Buffer.concat([header, data]);
}

// Three notes (root, fifth, octave) that ring on together, silent from 0.65 s.
function lobbyChime(freqs) {
  const rate = 48000;
  const frames = 35040;
  const starts = [0, 0.06, 0.14];
  const samples = Array.from({ length: frames }, (_, i) => {
    const t = i / rate;
    const sum = freqs.reduce((acc, f, n) => acc + bell(t - starts[n], f, 0.22) * (n === 2 ? 0.8 : 1), 0);
    return sum * fadeOut(t, 0.42, 0.65);
  });
  return wav(normalise([samples], -6.5), rate);
}

// Two phrases: 494, 587, 740 Hz in the first second; from 1.1 s a falling answer that ends on
// 494 Hz and fades out by 2.5 s. The right channel is slightly delayed for width.
function ringtone() {
  const rate = 44100;
  const frames = 114792;
  const notes = [
    [0.0, 494],
    [0.16, 587],
    [0.32, 740],
    [0.56, 587],
    [0.72, 740],
    [1.1, 740],
    [1.26, 587],
    [1.42, 494],
    [1.7, 494],
  ];
  const channel = (delay) =>
    Array.from({ length: frames }, (_, i) => {
      const t = i / rate - delay;
      const sum = notes.reduce((acc, [start, f]) => acc + bell(t - start, f, 0.18), 0);
      return sum * fadeOut(t, 1.9, 2.5);
    });
  return wav(normalise([channel(0), channel(0.004)], -4), rate);
}

writeFileSync(`${publicDir}lobby-enter.wav`, lobbyChime([494, 740, 988]));
writeFileSync(`${publicDir}lobby-exit.wav`, lobbyChime([988, 740, 494]));
writeFileSync(`${publicDir}incoming.wav`, ringtone());
