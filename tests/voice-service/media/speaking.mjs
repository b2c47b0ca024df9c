// Voice activity of a published microphone, measured by the service from the audio it receives.

export const SPEAKING_WINDOW_MS = 100;
// RMS of full-scale samples; a fake-microphone tone is far above, a muted or DTX-silent track far below.
export const SPEAKING_THRESHOLD = 0.01;

/**
 * A detector fed with 16-bit sample frames. Every window it decides whether the track is speaking and
 * calls onChange({ active, level }) when that decision differs from the previous one.
 */
export function createSpeakingDetector(onChange, { windowMs = SPEAKING_WINDOW_MS, threshold = SPEAKING_THRESHOLD } = {}) {
  let sumSquares = 0;
  let count = 0;
  let windowStart = null;
  let active = false;
  let lastLevel = 0;

  function decide(nextActive, level) {
    lastLevel = level;
    if (nextActive === active) return;
    active = nextActive;
    onChange({ active, level });
  }

  return {
    get active() {
      return active;
    },
    /** The level of the last measured window, 0 to 1. */
    get level() {
      return lastLevel;
    },
    feed(samples, now) {
      windowStart ??= now;
      for (let i = 0; i < samples.length; i += 1) {
        const s = samples[i] / 32768;
        sumSquares += s * s;
      }
      count += samples.length;
      if (now - windowStart < windowMs) return;
      const rms = count > 0 ? Math.sqrt(sumSquares / count) : 0;
      sumSquares = 0;
      count = 0;
      windowStart = now;
      decide(rms > threshold, Math.min(1, rms * 4));
    },
    /** A muted track stops speaking at once, without waiting for its silence to be measured. */
    silence() {
      sumSquares = 0;
      count = 0;
      windowStart = null;
      decide(false, 0);
    },
  };
}
