// Tones into a peer connection and their measurement on the far side, for the media tests.
import { MediaStreamTrack, RtpHeader, RtpPacket } from 'werift';
import { createOpusDecoder, createOpusEncoder, FRAME_SAMPLES, SAMPLE_RATE } from '../opus.mjs';

const FRAME_MS = (FRAME_SAMPLES * 1000) / SAMPLE_RATE;

/**
 * A microphone track that plays a steady sine until stopped, one Opus packet per frame. Frames are
 * paced by the clock, not by the timer, so a late timer sends the frames it owes.
 */
export function createToneTrack(hz, amplitude = 12_000) {
  const track = new MediaStreamTrack({ kind: 'audio' });
  const encoder = createOpusEncoder();
  const startedAt = Date.now();
  let frames = 0;
  let n = 0;
  const sendFrame = () => {
    const samples = new Int16Array(FRAME_SAMPLES);
    for (let i = 0; i < FRAME_SAMPLES; i += 1, n += 1) samples[i] = Math.round(amplitude * Math.sin((2 * Math.PI * hz * n) / SAMPLE_RATE));
    const header = new RtpHeader({ sequenceNumber: frames & 0xffff, timestamp: (frames * FRAME_SAMPLES) >>> 0 });
    track.writeRtp(new RtpPacket(header, encoder.encode(samples)));
    frames += 1;
  };
  const timer = setInterval(() => {
    while (frames < (Date.now() - startedAt) / FRAME_MS) sendFrame();
  }, FRAME_MS / 2);
  return {
    track,
    stop() {
      clearInterval(timer);
      track.stop();
      encoder.delete();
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
    const decoder = createOpusDecoder();
    const collected = [];
    let skipped = 0;
    let packets;
    const finish = (settle) => {
      clearTimeout(timer);
      packets.unSubscribe();
      decoder.delete();
      settle();
    };
    const timer = setTimeout(() => {
      finish(() => reject(new Error(`no ${seconds} s of audio within ${timeoutMs} ms (got ${collected.length} samples)`)));
    }, timeoutMs);
    packets = track.onReceiveRtp.subscribe((rtp) => {
      const samples = decoder.decode(rtp.payload);
      if (skipped < skipSeconds * SAMPLE_RATE) {
        skipped += samples.length;
        return;
      }
      collected.push(...samples);
      if (collected.length >= seconds * SAMPLE_RATE) finish(() => resolve(measureTone(collected, SAMPLE_RATE)));
    });
  });
}
