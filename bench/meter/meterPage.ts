// The meter on a gated oscillator, and the cost of one tick beside the two analyser reads it makes.
import { BIN_COUNT, FFT_SIZE, initialMeterState, meterTick, voiceActivityMeter } from "../../web/src/main/audio/voiceActivity";

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function gated(rounds: number) {
  const context = new AudioContext();
  await context.resume();
  const tone = context.createOscillator();
  tone.frequency.value = 440;
  const gate = context.createGain();
  gate.gain.value = 0;
  const stream = context.createMediaStreamDestination();
  tone.connect(gate);
  gate.connect(stream);
  tone.start();
  let waiting: ((at: number) => void) | undefined;
  const release = voiceActivityMeter(context, stream.stream, () => 38, () => null, () => waiting?.(performance.now()), "bench");
  const next = () => new Promise<number>((done) => (waiting = done));
  const on: number[] = [];
  const off: number[] = [];
  await sleep(500);
  for (let round = 0; round < rounds; round++) {
    // A random phase against the 35 ms timer.
    await sleep(300 + Math.random() * 35);
    const started = next();
    gate.gain.value = 0.3;
    const openedAt = performance.now();
    on.push((await started) - openedAt);
    await sleep(700);
    const stopped = next();
    gate.gain.value = 0;
    const closedAt = performance.now();
    off.push((await stopped) - closedAt);
  }
  release();
  await context.close();
  return { on: median(on), off: median(off), onMax: Math.max(...on), offMax: Math.max(...off) };
}

async function tickCost(iterations: number) {
  const context = new AudioContext();
  await context.resume();
  const tone = context.createOscillator();
  const analyser = context.createAnalyser();
  analyser.fftSize = FFT_SIZE;
  analyser.smoothingTimeConstant = 0.3;
  tone.connect(analyser);
  tone.start();
  await sleep(200);
  const samples = new Float32Array(FFT_SIZE);
  const spectrum = new Float32Array(BIN_COUNT);
  const reading = { samples, spectrum, sampleRate: context.sampleRate, now: 0, live: true, sensitivity: 38 };
  const state = initialMeterState();
  const reads = () => {
    analyser.getFloatTimeDomainData(samples);
    analyser.getFloatFrequencyData(spectrum);
  };
  const time = (work: () => void) => {
    const start = performance.now();
    for (let i = 0; i < iterations; i++) work();
    return (performance.now() - start) / iterations;
  };
  const readsOnly: number[] = [];
  const whole: number[] = [];
  const arithmetic: number[] = [];
  // Alternate the two so that neither always runs warm.
  for (let round = 0; round < 7; round++) {
    readsOnly.push(time(reads));
    arithmetic.push(
      time(() => {
        reading.now += 35;
        meterTick(state, reading);
      }),
    );
    whole.push(
      time(() => {
        reads();
        reading.now += 35;
        meterTick(state, reading);
      }),
    );
  }
  await context.close();
  return { readsUs: median(readsOnly) * 1000, tickUs: median(whole) * 1000, arithmeticUs: median(arithmetic) * 1000 };
}

Object.assign(window, { bench: { gated, tickCost } });
