// @vitest-environment node
// The voice-activity tick on synthetic readings: levels, bands, holds, noise floor and pulse onsets.
import { describe, expect, it } from "vitest";
import { BIN_COUNT, FFT_SIZE, initialMeterState, meterTick, powerOfDecibels, type MeterState } from "../../src/main/audio/voiceActivity";

const RATE = 48000;
const binOf = (frequency: number) => Math.round((frequency * FFT_SIZE) / RATE);

type Band = "voice" | "hiss" | "rumble" | "voice over hiss";

// Samples of a constant amplitude give exactly the level asked for; the spectrum puts its energy in one band.
function reading(levelDb: number, band: Band, now: number, { live = true, sensitivity = 38 } = {}) {
  const samples = new Float32Array(FFT_SIZE).fill(10 ** (levelDb / 20));
  const spectrum = new Float32Array(BIN_COUNT).fill(-140);
  const [from, to] = band === "voice" || band === "voice over hiss" ? [binOf(150), binOf(3000)] : band === "hiss" ? [binOf(5000), binOf(15000)] : [0, binOf(80)];
  for (let k = from; k <= to; k++) spectrum[k] = levelDb;
  if (band === "voice over hiss") {
    // A voice whose rest is loud in one bin and faint in all others: more than half the total stays in the bands.
    for (let k = binOf(4300); k < BIN_COUNT; k++) spectrum[k] = levelDb - 20;
    spectrum[binOf(8000)] = levelDb - 1;
  }
  return { samples, spectrum, sampleRate: RATE, now, live, sensitivity };
}

interface Step {
  level: number;
  band?: Band;
  live?: boolean;
  sensitivity?: number;
}

// Runs ticks 35 ms apart from t = 0 and returns the state and speaking flag after each.
function run(steps: Step[], state: MeterState = initialMeterState()) {
  const trace: { speaking: boolean; changed: boolean; pulse: number; volume: number }[] = [];
  steps.forEach((step, index) => {
    const out = meterTick(state, reading(step.level, step.band ?? "voice", index * 35, step));
    trace.push({ speaking: state.speaking, changed: out.changed, pulse: out.pulse, volume: state.volume });
  });
  return { state, trace };
}

const voice = (level = -20): Step => ({ level });
const quiet: Step = { level: -90 };
const repeat = (step: Step, times: number) => Array.from({ length: times }, () => step);

describe("meter tick: who is speaking", () => {
  const rows: { name: string; steps: Step[]; speaking: boolean[] }[] = [
    { name: "one voiced tick alone never makes a speaker", steps: [voice(), quiet, quiet], speaking: [false, false, false] },
    {
      name: "two voiced ticks in a row make a speaker until 185 ms past the pair",
      // The pair ends at 35 ms: speaking holds through 210 ms and ends at 245 ms.
      steps: [voice(), voice(), ...repeat(quiet, 6)],
      speaking: [false, true, true, true, true, true, true, false],
    },
    { name: "a muted or disabled track is never voiced", steps: repeat({ level: -10, live: false }, 4), speaking: [false, false, false, false] },
    { name: "loud hiss above 4200 Hz is not a voice however loud", steps: repeat({ level: -6, band: "hiss" }, 4), speaking: [false, false, false, false] },
    { name: "loud rumble below 100 Hz is not a voice", steps: repeat({ level: -6, band: "rumble" }, 4), speaking: [false, false, false, false] },
    { name: "a voice over faint hiss and one loud high bin is still a voice", steps: repeat({ level: -20, band: "voice over hiss" }, 3), speaking: [false, true, true] },
    { name: "a voice under the default threshold of -38 dB is not heard", steps: repeat(voice(-40), 4), speaking: [false, false, false, false] },
    { name: "sensitivity 60 hears a voice at -55 dB", steps: repeat({ level: -55, sensitivity: 60 }, 3), speaking: [false, true, true] },
    { name: "sensitivity 24 does not hear a voice at -30 dB", steps: repeat({ level: -30, sensitivity: 24 }, 3), speaking: [false, false, false] },
    { name: "sensitivity 24 hears a voice at -20 dB", steps: repeat({ level: -20, sensitivity: 24 }, 3), speaking: [false, true, true] },
  ];
  it.each(rows)("$name", ({ steps, speaking }) => {
    expect(run(steps).trace.map((tick) => tick.speaking)).toEqual(speaking);
  });

  it("reports a change of speaking on exactly the ticks where it changes", () => {
    const { trace } = run([voice(), voice(), voice(), ...repeat(quiet, 7)]);
    expect(trace.map((tick) => tick.changed)).toEqual([false, true, false, false, false, false, false, false, true, false]);
  });

  it("a speaker whose track goes dead stops speaking at once", () => {
    const { trace } = run([voice(), voice(), { level: -20, live: false }]);
    expect(trace.map((tick) => tick.speaking)).toEqual([false, true, false]);
  });
});

describe("meter tick: noise floor", () => {
  it("a steady background at -50 dB lifts the floor toward it; the threshold becomes -41 dB", () => {
    const { state } = run(repeat({ level: -50, band: "hiss", sensitivity: 60 }, 200));
    expect(state.noiseFloor).toBeCloseTo(-50, 1);
    // A voice at -43 dB would pass the base threshold of -60 but not the floor's -41.
    const after = run(repeat({ level: -43, sensitivity: 60 }, 3), state);
    expect(after.trace.map((tick) => tick.speaking)).toEqual([false, false, false]);
    // A voice at -38 dB clears -41.
    expect(run(repeat({ level: -38, sensitivity: 60 }, 2), after.state).trace[1].speaking).toBe(true);
  });

  it("the floor follows the level clamped to -80..-35 dB and stays put on voiced ticks", () => {
    const loud = run([{ level: -6, band: "hiss" }]).state.noiseFloor;
    expect(loud).toBeCloseTo(-72 + 0.045 * (-35 - -72), 6);
    const silent = run([quiet]).state.noiseFloor;
    expect(silent).toBeCloseTo(-72 + 0.045 * (-80 - -72), 6);
    expect(run([voice(), voice()]).state.noiseFloor).toBe(-72);
  });

  it("the threshold of a tick uses the floor of the tick before", () => {
    // At -63 + 9 the fresh floor sets -54; one background tick at -35 would raise it to about -52.
    const state = initialMeterState();
    state.noiseFloor = -63;
    const out = run([{ level: -53, sensitivity: 60 }, { level: -53, sensitivity: 60 }], state);
    expect(out.trace[1].speaking).toBe(true);
  });
});

describe("meter tick: the wave", () => {
  it("volume rises by 0.58 of the gap to its target and falls by 0.27", () => {
    // Level -20 against threshold -38: target min(1, 0.1 + 18 / 31).
    const target = 0.1 + 18 / 31;
    const { trace } = run([voice(), voice(), voice(), quiet]);
    expect(trace[0].volume).toBe(0);
    expect(trace[1].volume).toBeCloseTo(0.58 * target, 6);
    const third = trace[1].volume + 0.58 * (target - trace[1].volume);
    expect(trace[2].volume).toBeCloseTo(third, 6);
    // Still speaking (held), not voiced: target 0.
    expect(trace[3].volume).toBeCloseTo(third * (1 - 0.27), 6);
  });

  it("a loud voice caps the target at 1", () => {
    const { trace } = run([voice(-2), voice(-2)]);
    expect(trace[1].volume).toBeCloseTo(0.58, 6);
  });

  it("body and air follow the volume by the share of the high band", () => {
    const lowOnly = reading(-20, "voice", 0);
    lowOnly.spectrum.fill(-140);
    for (let k = binOf(150); k <= binOf(600); k++) lowOnly.spectrum[k] = -20;
    const state = initialMeterState();
    meterTick(state, lowOnly);
    meterTick(state, { ...lowOnly, now: 35 });
    // Almost no high share: body toward volume, air toward 0.3 of it.
    expect(state.body).toBeCloseTo(0.43 * state.volume, 3);
    expect(state.air).toBeCloseTo(0.55 * state.volume * 0.3, 3);
  });
});

describe("meter tick: pulse onset", () => {
  it("the first speaking tick is an onset; the pulse then runs up over 540 ms", () => {
    const { trace } = run(repeat(voice(), 8));
    expect(trace[1].pulse).toBe(0);
    expect(trace[2].pulse).toBeCloseTo(35 / 540, 6);
    expect(trace[7].pulse).toBeCloseTo(210 / 540, 6);
  });

  it("a steady voice makes a new onset only after 600 ms", () => {
    // Onset at 35 ms; 600 ms later is 635 ms: the tick at 665 ms (index 19) is the next onset.
    const { trace } = run(repeat(voice(), 22));
    // 595 ms past the onset is past the 540 ms ramp: the pulse is full.
    expect(trace[18].pulse).toBeCloseTo(1, 6);
    expect(trace[19].pulse).toBe(0);
    expect(trace[20].pulse).toBeCloseTo(35 / 540, 6);
  });

  it("a jump of the target above the previous volume makes an onset after 225 ms", () => {
    // A soft voice converges near 0.1 + 4/31; at 280 ms the voice jumps loud.
    const steps = [...repeat(voice(-34), 8), voice(-5), voice(-5)];
    const { trace } = run(steps);
    expect(trace[1].pulse).toBe(0);
    expect(trace[7].pulse).toBeGreaterThan(0);
    expect(trace[8].pulse).toBe(0);
  });

  it("no onset within 225 ms of the last, however large the jump", () => {
    const { trace } = run([voice(-34), voice(-34), voice(-34), voice(-2), voice(-2)]);
    expect(trace[1].pulse).toBe(0);
    expect(trace[3].pulse).toBeCloseTo(70 / 540, 6);
    expect(trace[4].pulse).toBeCloseTo(105 / 540, 6);
  });
});

describe("power of a bin", () => {
  it.each([
    { name: "0 dB", decibels: 0 },
    { name: "a loud bin", decibels: -3.7 },
    { name: "a quiet bin", decibels: -93.21 },
    { name: "near the floor of a float bin", decibels: -299.9 },
    { name: "above full scale", decibels: 12.5 },
    { name: "far above full scale", decibels: 400 },
  ])("$name is 10^(dB/10) within 2e-7", ({ decibels }) => {
    expect(Math.abs(powerOfDecibels(decibels) / 10 ** (decibels / 10) - 1)).toBeLessThan(2e-7);
  });

  it("silence (-Infinity dB) and a missing value carry no power", () => {
    expect(powerOfDecibels(Number.NEGATIVE_INFINITY)).toBe(0);
    expect(powerOfDecibels(Number.NaN)).toBe(0);
  });
});
