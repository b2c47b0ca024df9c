import { speakerWaves } from "./speakerWaves";

export const METER_TICK_MS = 35;
export const FFT_SIZE = 2048;
export const BIN_COUNT = FFT_SIZE / 2;

/** What one meter carries from tick to tick. Times are the page clock in milliseconds. */
export interface MeterState {
  speaking: boolean;
  volume: number;
  body: number;
  air: number;
  holdUntil: number;
  noiseFloor: number;
  run: number;
  lastPulse: number;
}

/** One tick's reading of the stream. */
export interface MeterReading {
  /** FFT_SIZE time-domain samples, -1..1. */
  samples: Float32Array<ArrayBuffer>;
  /** BIN_COUNT bins in decibels. */
  spectrum: Float32Array<ArrayBuffer>;
  sampleRate: number;
  now: number;
  /** The stream has an audio track that is enabled, not muted and live. */
  live: boolean;
  sensitivity: number;
}

/** What the edge paints and records after a tick. */
export interface MeterOutput {
  changed: boolean;
  pulse: number;
}

export function initialMeterState(): MeterState {
  return { speaking: false, volume: 0, body: 0, air: 0, holdUntil: 0, noiseFloor: -72, run: 0, lastPulse: -1000 };
}

const HOLD_MS = 185;
// 10^(dB / 10) for 1024 bins every tick costs more than reading them; as 2^n · 2^f with a table for 2^n
// and a short series for 2^f (|f| <= 1/2) it stays within 2e-7 of the exact power at a third of the cost.
const LOG2_OF_10_BY_10 = Math.log2(10) / 10;
const SMALLEST_EXPONENT = -1100;
const LARGEST_EXPONENT = 100;
const POWERS_OF_TWO = Float64Array.from({ length: LARGEST_EXPONENT - SMALLEST_EXPONENT + 1 }, (_, i) => 2 ** (i + SMALLEST_EXPONENT));

export function powerOfDecibels(decibels: number): number {
  const x = decibels * LOG2_OF_10_BY_10;
  if (!(x > SMALLEST_EXPONENT)) return 0;
  if (x >= LARGEST_EXPONENT) return 10 ** (decibels / 10);
  const n = Math.round(x);
  const y = (x - n) * Math.LN2;
  const fraction = 1 + y * (1 + (y / 2) * (1 + (y / 3) * (1 + (y / 4) * (1 + (y / 5) * (1 + y / 6)))));
  return fraction * POWERS_OF_TWO[n - SMALLEST_EXPONENT];
}

/** The first bin whose frequency k × binWidth reaches `frequency`. */
function firstBinFrom(frequency: number, binWidth: number, bins: number): number {
  let k = Math.min(bins, Math.ceil(frequency / binWidth));
  while (k > 0 && (k - 1) * binWidth >= frequency) k--;
  while (k < bins && k * binWidth < frequency) k++;
  return k;
}

/**
 * Advances the meter by one tick. The state is updated in place so that a running meter allocates nothing;
 * the threshold, the target and the pulse onset use the noise floor and volume of the previous tick.
 */
export function meterTick(state: MeterState, reading: MeterReading): MeterOutput {
  const { samples, spectrum, sampleRate, now, live, sensitivity } = reading;

  let squares = 0;
  for (let i = 0; i < samples.length; i++) squares += samples[i] * samples[i];
  const level = 10 * Math.log10(squares / samples.length + 1e-10);

  // Bins k < lowFrom lie below 100 Hz, lowFrom <= k < highFrom in 100..650 Hz, highFrom <= k < highTo in
  // 650..4200 Hz; the rest above.
  const binWidth = sampleRate / FFT_SIZE;
  const bins = spectrum.length;
  const lowFrom = firstBinFrom(100, binWidth, bins);
  const highFrom = firstBinFrom(650, binWidth, bins);
  const highTo = firstBinFrom(4200, binWidth, bins);
  let low = 0;
  let high = 0;
  for (let k = lowFrom; k < highFrom; k++) low += powerOfDecibels(spectrum[k]);
  for (let k = highFrom; k < highTo; k++) high += powerOfDecibels(spectrum[k]);

  const threshold = Math.max(-sensitivity, state.noiseFloor + 9);
  // The bands hold more than half the total exactly when they outweigh the rest. The rest's loudest bin
  // bounds it from above, which mostly decides without summing; otherwise the sum runs until it decides.
  let voiced = live && level > threshold;
  if (voiced) {
    const band = low + high;
    let loudest = Number.NEGATIVE_INFINITY;
    for (let k = 0; k < lowFrom; k++) if (spectrum[k] > loudest) loudest = spectrum[k];
    for (let k = highTo; k < bins; k++) if (spectrum[k] > loudest) loudest = spectrum[k];
    const restBins = lowFrom + bins - highTo;
    if (!(restBins * powerOfDecibels(loudest) < band)) {
      let rest = 0;
      for (let k = 0; k < lowFrom && rest < band; k++) rest += powerOfDecibels(spectrum[k]);
      for (let k = highTo; k < bins && rest < band; k++) rest += powerOfDecibels(spectrum[k]);
      voiced = band > rest;
    }
  }
  if (!voiced) {
    const clamped = Math.min(-35, Math.max(-80, level));
    state.noiseFloor += 0.045 * (clamped - state.noiseFloor);
  }

  state.run = voiced ? state.run + 1 : 0;
  if (state.run >= 2) state.holdUntil = now + HOLD_MS;

  const wasSpeaking = state.speaking;
  const speaking = live && now < state.holdUntil;
  const target = speaking && voiced ? Math.min(1, 0.1 + (level - threshold) / 31) : 0;

  const sincePulse = now - state.lastPulse;
  if (speaking && sincePulse > 225 && (target - state.volume > 0.095 || sincePulse > 600)) state.lastPulse = now;

  state.volume += (target - state.volume) * (target > state.volume ? 0.58 : 0.27);
  const highShare = high / (low + high + 1e-12);
  state.body += 0.43 * (state.volume * (1 - 0.48 * highShare) - state.body);
  state.air += 0.55 * (state.volume * (0.3 + 0.7 * Math.sqrt(highShare)) - state.air);
  state.speaking = speaking;

  return { changed: speaking !== wasSpeaking, pulse: Math.min(1, (now - state.lastPulse) / 540) };
}

/** Whether the stream carries sound the meter may count: an audio track that is enabled, not muted and live. */
export function streamIsLive(stream: MediaStream): boolean {
  return stream.getAudioTracks().some((track) => track.enabled && !track.muted && track.readyState === "live");
}

const WAVE_PROPERTIES = ["--volume", "--pulse", "--body", "--air"] as const;

function paint(element: HTMLElement, volume: string, pulse: number, body: number, air: number) {
  element.style.setProperty(WAVE_PROPERTIES[0], volume);
  element.style.setProperty(WAVE_PROPERTIES[1], pulse.toFixed(3));
  element.style.setProperty(WAVE_PROPERTIES[2], body.toFixed(3));
  element.style.setProperty(WAVE_PROPERTIES[3], air.toFixed(3));
}

/**
 * Measures one stream every 35 ms: who speaks goes to `speakerWaves` under `id`, the wave to the element's
 * custom properties. `threshold` and `element` are read at every tick. Returns `release`.
 */
export function voiceActivityMeter(
  context: AudioContext,
  stream: MediaStream,
  threshold: () => number,
  element: () => HTMLElement | null | undefined,
  onSpeaking: (speaking: boolean) => void,
  id = "self",
): () => void {
  const source = context.createMediaStreamSource(stream);
  const filter = context.createBiquadFilter();
  filter.type = "highpass";
  filter.frequency.value = 95;
  const analyser = context.createAnalyser();
  analyser.fftSize = FFT_SIZE;
  analyser.smoothingTimeConstant = 0.3;
  source.connect(filter);
  filter.connect(analyser);

  const state = initialMeterState();
  const reading: MeterReading = {
    samples: new Float32Array(FFT_SIZE),
    spectrum: new Float32Array(BIN_COUNT),
    sampleRate: context.sampleRate,
    now: 0,
    live: false,
    sensitivity: 38,
  };

  const timer = setInterval(() => {
    analyser.getFloatTimeDomainData(reading.samples);
    analyser.getFloatFrequencyData(reading.spectrum);
    reading.now = performance.now();
    reading.live = streamIsLive(stream);
    reading.sensitivity = threshold();
    const { changed, pulse } = meterTick(state, reading);
    if (changed) onSpeaking(state.speaking);
    if (state.speaking) speakerWaves.set(id, [state.volume, pulse, state.body, state.air]);
    else speakerWaves.delete(id);
    const target = element();
    if (target) paint(target, reading.live ? state.volume.toFixed(3) : "0", pulse, state.body, state.air);
  }, METER_TICK_MS);

  let released = false;
  return () => {
    if (released) return;
    released = true;
    clearInterval(timer);
    source.disconnect();
    filter.disconnect();
    analyser.disconnect();
    element()?.style.setProperty("--volume", "0");
    speakerWaves.delete(id);
    onSpeaking(false);
  };
}
