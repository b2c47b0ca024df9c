// @vitest-environment node
// The committed sounds against their description: format, length, loudness, notes and silence.
import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";

interface Pcm {
  channels: number;
  rate: number;
  frames: number;
  // The first channel, scaled to -1..1.
  samples: Float64Array;
}

function readWav(name: string): Pcm {
  const bytes = readFileSync(new URL(`../../public/${name}`, import.meta.url));
  expect(bytes.toString("ascii", 0, 4)).toBe("RIFF");
  expect(bytes.toString("ascii", 8, 12)).toBe("WAVE");
  let at = 12;
  let channels = 0;
  let rate = 0;
  let bits = 0;
  while (at + 8 <= bytes.length) {
    const id = bytes.toString("ascii", at, at + 4);
    const size = bytes.readUInt32LE(at + 4);
    if (id === "fmt ") {
      expect(bytes.readUInt16LE(at + 8)).toBe(1); // PCM
      channels = bytes.readUInt16LE(at + 10);
      rate = bytes.readUInt32LE(at + 12);
      bits = bytes.readUInt16LE(at + 22);
    } else if (id === "data") {
      expect(bits).toBe(16);
      const frames = size / (2 * channels);
      const samples = new Float64Array(frames);
      for (let i = 0; i < frames; i++) samples[i] = bytes.readInt16LE(at + 8 + i * 2 * channels) / 32768;
      return { channels, rate, frames, samples };
    }
    at += 8 + size + (size & 1);
  }
  throw new Error(`${name}: no data chunk`);
}

const peakDb = (s: Float64Array) => 20 * Math.log10(s.reduce((m, v) => Math.max(m, Math.abs(v)), 0));

// Strength of one frequency in a window (Goertzel), relative to the window's energy.
function strength(pcm: Pcm, from: number, to: number, freq: number): number {
  const start = Math.round(from * pcm.rate);
  const end = Math.round(to * pcm.rate);
  const w = (2 * Math.PI * freq) / pcm.rate;
  let s1 = 0;
  let s2 = 0;
  let energy = 0;
  for (let i = start; i < end; i++) {
    const s0 = pcm.samples[i] + 2 * Math.cos(w) * s1 - s2;
    s2 = s1;
    s1 = s0;
    energy += pcm.samples[i] ** 2;
  }
  const power = s1 * s1 + s2 * s2 - 2 * Math.cos(w) * s1 * s2;
  return power / ((end - start) * energy || 1);
}

const loudest = (pcm: Pcm, from: number, to: number, candidates: number[]) =>
  candidates.reduce((best, f) => (strength(pcm, from, to, f) > strength(pcm, from, to, best) ? f : best));

describe.each([
  ["lobby-enter.wav", [494, 740, 988]],
  ["lobby-exit.wav", [988, 740, 494]],
])("%s", (name, notes) => {
  const pcm = readWav(name);

  it("is mono 48 kHz, 35,040 samples, peaking near -6.5 dBFS", () => {
    expect([pcm.channels, pcm.rate, pcm.frames]).toEqual([1, 48000, 35040]);
    expect(peakDb(pcm.samples)).toBeCloseTo(-6.5, 1);
  });

  it("brings in its three notes at 0, 0.06 and 0.14 s, ringing on", () => {
    expect(loudest(pcm, 0, 0.055, notes)).toBe(notes[0]);
    // Each new note joins the ones still ringing.
    expect(strength(pcm, 0.065, 0.135, notes[1])).toBeGreaterThan(strength(pcm, 0.0, 0.055, notes[1]) * 4);
    expect(strength(pcm, 0.15, 0.3, notes[2])).toBeGreaterThan(strength(pcm, 0.0, 0.055, notes[2]) * 4);
    expect(strength(pcm, 0.15, 0.3, notes[0])).toBeGreaterThan(0.01);
  });

  it("is silent from 0.65 s", () => {
    expect(peakDb(pcm.samples.subarray(Math.round(0.65 * pcm.rate)))).toBeLessThan(-60);
  });
});

describe("incoming.wav", () => {
  const pcm = readWav("incoming.wav");

  it("is stereo 44.1 kHz, 114,792 frames", () => {
    expect([pcm.channels, pcm.rate, pcm.frames]).toEqual([2, 44100, 114792]);
  });

  it("plays 494, 587 and 740 Hz in its first second and ends on a fading 494 Hz", () => {
    const phrase = [494, 587, 740];
    const first = [
      [0.02, 0.14],
      [0.18, 0.3],
      [0.34, 0.5],
    ].map(([from, to]) => loudest(pcm, from, to, phrase));
    expect(new Set(first)).toEqual(new Set(phrase));
    // The second phrase starts near 1.1 s after a quieter gap.
    expect(peakDb(pcm.samples.subarray(Math.round(1.0 * pcm.rate), Math.round(1.08 * pcm.rate)))).toBeLessThan(
      peakDb(pcm.samples.subarray(Math.round(1.1 * pcm.rate), Math.round(1.2 * pcm.rate))),
    );
    expect(loudest(pcm, 1.75, 1.95, phrase)).toBe(494);
    expect(peakDb(pcm.samples.subarray(Math.round(2.5 * pcm.rate)))).toBeLessThan(-60);
  });
});
