// Tones into a peer connection and their measurement on the far side, for the media tests.
import wrtc from '@roamhq/wrtc';

const { RTCAudioSource, RTCAudioSink } = wrtc.nonstandard;

const RATE = 48_000;
const FRAME = RATE / 100;

/** A microphone track that plays a steady sine until stopped. */
export function createToneTrack(hz, amplitude = 12_000) {
  const source = new RTCAudioSource();
  const track = source.createTrack();
  let n = 0;
  const timer = setInterval(() => {
    const samples = new Int16Array(FRAME);
    for (let i = 0; i < FRAME; i += 1, n += 1) samples[i] = Math.round(amplitude * Math.sin((2 * Math.PI * hz * n) / RATE));
    source.onData({ samples, sampleRate: RATE, bitsPerSample: 16, channelCount: 1, numberOfFrames: FRAME });
  }, 10);
  return {
    track,
    stop() {
      clearInterval(timer);
      track.stop();
    },
  };
}

/**
 * Frequency from rising zero crossings, with linear interpolation at both ends of the counted span, and
 * the level in dBFS (RMS against a full-scale sine).
 */
export function measureTone(samples, sampleRate) {
  let sumSquares = 0;
  for (const s of samples) sumSquares += (s / 32768) ** 2;
  const rms = Math.sqrt(sumSquares / samples.length);
  const dbfs = rms > 0 ? 20 * Math.log10(rms * Math.SQRT2) : -Infinity;
  let first = null;
  let last = null;
  let crossings = 0;
  for (let i = 1; i < samples.length; i += 1) {
    if (samples[i - 1] < 0 && samples[i] >= 0) {
      const at = i - 1 + samples[i - 1] / (samples[i - 1] - samples[i]);
      if (first === null) first = at;
      else crossings += 1;
      last = at;
    }
  }
  const hz = crossings > 0 ? (crossings * sampleRate) / (last - first) : 0;
  return { hz, dbfs };
}

/** Waits for `seconds` of audio on a received track (after `skipSeconds` of start-up) and measures it. */
export function listen(track, { seconds = 1, skipSeconds = 0.5, timeoutMs = 10_000 } = {}) {
  return new Promise((resolve, reject) => {
    const sink = new RTCAudioSink(track);
    const collected = [];
    let skipped = 0;
    let rate = RATE;
    const timer = setTimeout(() => {
      sink.stop();
      reject(new Error(`no ${seconds} s of audio within ${timeoutMs} ms (got ${collected.length} samples)`));
    }, timeoutMs);
    sink.ondata = (frame) => {
      rate = frame.sampleRate;
      const mono = [];
      for (let i = 0; i < frame.samples.length; i += frame.channelCount) mono.push(frame.samples[i]);
      if (skipped < skipSeconds * rate) {
        skipped += mono.length;
        return;
      }
      collected.push(...mono);
      if (collected.length < seconds * rate) return;
      clearTimeout(timer);
      sink.stop();
      resolve(measureTone(collected, rate));
    };
  });
}
