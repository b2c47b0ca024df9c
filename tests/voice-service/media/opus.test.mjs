import assert from 'node:assert/strict';
import { test } from 'node:test';
import { createOpusDecoder, createOpusEncoder, FRAME_SAMPLES, SAMPLE_RATE } from './opus.mjs';
import { measureTone } from './testing/tone.mjs';

const tone = (hz, frames) => {
  const samples = new Int16Array(FRAME_SAMPLES * frames);
  for (let i = 0; i < samples.length; i += 1) samples[i] = Math.round(12_000 * Math.sin((2 * Math.PI * hz * i) / SAMPLE_RATE));
  return samples;
};

test('a tone survives encoding and decoding, with many codec states open and closed side by side', () => {
  const rows = [
    { name: 'low tone', hz: 440 },
    { name: 'higher tone', hz: 660 },
    { name: 'speech band top', hz: 3_000 },
  ];
  const states = rows.map((row) => ({ row, encoder: createOpusEncoder(), decoder: createOpusDecoder(), out: [] }));
  for (let frame = 0; frame < 50; frame += 1) {
    for (const state of states) {
      const input = tone(state.row.hz, 50).subarray(frame * FRAME_SAMPLES, (frame + 1) * FRAME_SAMPLES);
      const decoded = state.decoder.decode(state.encoder.encode(input));
      assert.equal(decoded.length, FRAME_SAMPLES, state.row.name);
      state.out.push(...decoded);
    }
  }
  for (const state of states) {
    state.encoder.delete();
    state.decoder.delete();
    const measured = measureTone(state.out.slice(SAMPLE_RATE / 5), SAMPLE_RATE);
    assert.ok(Math.abs(measured.hz - state.row.hz) / state.row.hz < 0.01, `${state.row.name}: ${measured.hz} Hz`);
    assert.ok(measured.dbfs > -12, `${state.row.name}: ${measured.dbfs} dBFS`);
  }
});

test('packets that cannot be decoded give no samples', () => {
  const decoder = createOpusDecoder();
  const rows = [
    { name: 'empty packet', payload: Buffer.alloc(0) },
    { name: 'longer than any packet', payload: Buffer.alloc(4_000, 1) },
    { name: 'invalid table of contents', payload: Buffer.from([0xff, 0xff]) },
  ];
  for (const row of rows) assert.equal(decoder.decode(row.payload).length, 0, row.name);
  decoder.delete();
});
