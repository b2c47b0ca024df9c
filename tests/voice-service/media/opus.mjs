// Opus at 48 kHz in 20 ms frames, the codec every peer of the service speaks. The WebRTC stack carries
// RTP only, so the service decodes what it measures and the tests encode what they play.
import OpusScript from 'opusscript';
import { RTCRtpCodecParameters } from 'werift';

export const SAMPLE_RATE = 48_000;
export const FRAME_SAMPLES = SAMPLE_RATE / 50;

/**
 * The only audio codec offered and accepted: a peer that agreed on another would get Opus bytes it
 * cannot play. Video is never carried, but a client may offer receive-only video sections, and a stack
 * that knows no video codec cannot answer them.
 */
export const opusCodecs = () => ({
  video: [new RTCRtpCodecParameters({ mimeType: 'video/VP8', clockRate: 90_000 })],
  audio: [
    new RTCRtpCodecParameters({
      mimeType: 'audio/opus',
      clockRate: SAMPLE_RATE,
      channels: 2,
      parameters: 'minptime=10;useinbandfec=1',
    }),
  ],
});

/** decode(payload) → mono 16-bit samples of one packet; a packet that cannot be decoded gives none. */
export function createOpusDecoder() {
  const decoder = new OpusScript(SAMPLE_RATE, 1);
  return {
    decode(payload) {
      let pcm;
      try {
        pcm = decoder.decode(payload);
      } catch {
        return new Int16Array(0);
      }
      return new Int16Array(pcm.buffer, pcm.byteOffset, pcm.length / 2).slice();
    },
    delete: () => decoder.delete(),
  };
}

/** encode(samples) → the Opus packet of one 20 ms mono frame. */
export function createOpusEncoder() {
  const encoder = new OpusScript(SAMPLE_RATE, 1, OpusScript.Application.AUDIO);
  return {
    encode: (samples) => encoder.encode(Buffer.from(samples.buffer, samples.byteOffset, samples.byteLength), FRAME_SAMPLES),
    delete: () => encoder.delete(),
  };
}
