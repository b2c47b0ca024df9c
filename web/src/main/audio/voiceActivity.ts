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

/**
 * Advances the meter by one tick. The state is updated in place so that a running meter allocates nothing;
 * the threshold, the target and the pulse onset use the noise floor and volume of the previous tick.
 */
export function meterTick(state: MeterState, reading: MeterReading): MeterOutput {
  const { samples, spectrum, sampleRate, now, live, sensitivity } = reading;

  let squares = 0;
  for (let i = 0; i < samples.length; i++) squares += samples[i] * samples[i];
  const level = 10 * Math.log10(squares / samples.length + 1e-10);

  let total = 0;
  let low = 0;
  let high = 0;
  const binWidth = sampleRate / FFT_SIZE;
  for (let k = 0; k < spectrum.length; k++) {
    const power = 10 ** (spectrum[k] / 10);
    total += power;
    const frequency = k * binWidth;
    if (frequency >= 100 && frequency < 650) low += power;
    else if (frequency >= 650 && frequency < 4200) high += power;
  }

  const threshold = Math.max(-sensitivity, state.noiseFloor + 9);
  const voiced = live && level > threshold && low + high > total / 2;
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
