import assert from 'node:assert/strict';
import { test } from 'node:test';
import { createSpeakingDetector } from './speaking.mjs';

const frame = (amplitude) => Int16Array.from({ length: 480 }, (_, i) => Math.round(amplitude * Math.sin(i / 5)));

function run(steps) {
  const changes = [];
  const detector = createSpeakingDetector((change) => changes.push(change), { windowMs: 100 });
  let now = 0;
  for (const step of steps) {
    if (step === 'mute') detector.silence();
    else {
      for (let i = 0; i < step.frames; i += 1, now += 10) detector.feed(frame(step.amplitude), now);
    }
  }
  return changes.map((c) => c.active);
}

test('speaking changes follow the measured level, once per change', () => {
  const rows = [
    { name: 'silence stays quiet', steps: [{ amplitude: 0, frames: 50 }], expected: [] },
    { name: 'a faint hiss stays quiet', steps: [{ amplitude: 100, frames: 50 }], expected: [] },
    { name: 'a tone starts speaking once', steps: [{ amplitude: 8000, frames: 50 }], expected: [true] },
    {
      name: 'tone then silence ends it',
      steps: [{ amplitude: 8000, frames: 30 }, { amplitude: 0, frames: 30 }],
      expected: [true, false],
    },
    {
      name: 'bursts give one change per edge',
      steps: [
        { amplitude: 8000, frames: 30 },
        { amplitude: 0, frames: 30 },
        { amplitude: 8000, frames: 30 },
      ],
      expected: [true, false, true],
    },
    { name: 'mute ends speaking at once', steps: [{ amplitude: 8000, frames: 30 }, 'mute'], expected: [true, false] },
    { name: 'mute while quiet changes nothing', steps: ['mute', { amplitude: 0, frames: 20 }], expected: [] },
  ];
  for (const row of rows) assert.deepEqual(run(row.steps), row.expected, row.name);
});

test('speaking ends within one window of silence', () => {
  const ends = [];
  const detector = createSpeakingDetector(({ active }) => !active && ends.push(now), { windowMs: 100 });
  let now = 0;
  for (; now < 500; now += 10) detector.feed(frame(8000), now);
  const silenceFrom = now;
  for (; now < 1000; now += 10) detector.feed(frame(0), now);
  assert.equal(ends.length, 1);
  assert.ok(ends[0] - silenceFrom <= 200, `ended ${ends[0] - silenceFrom} ms after the silence began`);
});
