// Opus at 48 kHz in 20 ms frames, the codec every peer of the service speaks. The WebRTC stack carries
// RTP only, so the service decodes what it measures and the tests encode what they play.
import { createRequire } from 'node:module';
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

// opusscript's own wrapper addresses its sample buffers at twice their place in the heap, so its codec
// writes over memory it does not own; its codec module is driven directly instead. That module takes and
// gives the samples' bytes one per 16-bit cell.
const codec = createRequire(import.meta.url)('opusscript/build/opusscript_native_wasm.js')();
const APPLICATION_AUDIO = 2049;
const MAX_FRAME_SAMPLES = (SAMPLE_RATE * 120) / 1000;
const MAX_PACKET_BYTES = 1276 * 3;

/** One mono codec state with its sample and packet buffers in the codec's heap; delete() frees them. */
function openCodec() {
  const handler = new codec.OpusScriptHandler(SAMPLE_RATE, 1, APPLICATION_AUDIO);
  const pcm = codec._malloc(MAX_FRAME_SAMPLES * 4);
  const packet = codec._malloc(MAX_PACKET_BYTES);
  return {
    handler,
    pcm,
    packet,
    delete() {
      codec.OpusScriptHandler.destroy_handler(handler);
      codec._free(pcm);
      codec._free(packet);
    },
  };
}

/** decode(payload) → mono 16-bit samples of one packet; a packet that cannot be decoded gives none. */
export function createOpusDecoder() {
  const state = openCodec();
  return {
    decode(payload) {
      if (payload.length === 0 || payload.length > MAX_PACKET_BYTES) return new Int16Array(0);
      codec.HEAPU8.set(payload, state.packet);
      const samples = state.handler._decode(state.packet, payload.length, state.pcm);
      if (samples < 0) return new Int16Array(0);
      const cells = codec.HEAPU16.subarray(state.pcm / 2, state.pcm / 2 + samples * 2);
      return new Int16Array(Uint8Array.from(cells).buffer);
    },
    delete: () => state.delete(),
  };
}

/** encode(samples) → the Opus packet of one 20 ms mono frame. */
export function createOpusEncoder() {
  const state = openCodec();
  return {
    encode(samples) {
      codec.HEAPU16.set(new Uint8Array(samples.buffer, samples.byteOffset, FRAME_SAMPLES * 2), state.pcm / 2);
      const bytes = state.handler._encode(state.pcm, FRAME_SAMPLES * 2, state.packet, FRAME_SAMPLES);
      if (bytes < 0) throw new Error(`Opus encoding failed (${bytes})`);
      return Buffer.from(codec.HEAPU8.slice(state.packet, state.packet + bytes));
    },
    delete: () => state.delete(),
  };
}
