// The page's media client, livekit-client in Debian's Chromium, against the media side. Run inside
// run-in-netns.sh; uses livekit-client and playwright-core from web/node_modules.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, afterEach, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { DisconnectReason } from '@livekit/protocol';
import { startMediaFixture } from './testing/service-fixture.mjs';
import { toneWav } from '../../../web/tests/browser/fixtures/toneWav.mjs';

const web = createRequire(fileURLToPath(new URL('../../../web/package.json', import.meta.url)));
const { chromium } = web('playwright-core');
const clientBundle = readFileSync(new URL('../../../web/node_modules/livekit-client/dist/livekit-client.umd.js', import.meta.url));
const page = readFileSync(new URL('./testing/livekit-page.html', import.meta.url));

const WAIT_MS = 20_000;
let fixture;
let pageServer;
let pageOrigin;
let scratch;
let roomCount = 0;
const browsers = [];

before(async () => {
  fixture = await startMediaFixture();
  scratch = mkdtempSync(join(tmpdir(), 'media-client-'));
  for (const hz of [440, 660]) writeFileSync(join(scratch, `tone${hz}.wav`), toneWav(hz, { seconds: 30, gapMs: 0 }));
  pageServer = http.createServer((req, res) => {
    const path = new URL(req.url, 'http://page').pathname;
    if (path === '/') return res.writeHead(200, { 'Content-Type': 'text/html' }).end(page);
    if (path === '/livekit-client.umd.js') return res.writeHead(200, { 'Content-Type': 'text/javascript' }).end(clientBundle);
    res.writeHead(404).end();
  });
  await new Promise((resolve) => pageServer.listen(0, '127.0.0.1', resolve));
  pageOrigin = `http://127.0.0.1:${pageServer.address().port}`;
});

afterEach(async () => {
  for (const browser of browsers.splice(0)) await browser.close();
  fixture.media.controls.setV1Enabled(true);
});

after(async () => {
  await new Promise((resolve) => pageServer.close(resolve));
  await fixture.stop();
  rmSync(scratch, { recursive: true, force: true });
});

async function participant(room, identity, hz) {
  const browser = await chromium.launch({
    executablePath: process.env.MORVAST_CHROMIUM ?? '/usr/bin/chromium',
    args: [
      '--use-fake-ui-for-media-stream',
      '--use-fake-device-for-media-stream',
      `--use-file-for-fake-audio-capture=${join(scratch, `tone${hz}.wav`)}`,
      '--allow-loopback-in-peer-connection',
      '--autoplay-policy=no-user-gesture-required',
      '--disable-features=WebRtcHideLocalIpsWithMdns',
      '--disable-gpu',
      '--no-first-run',
    ],
  });
  browsers.push(browser);
  const tab = await browser.newPage();
  const token = fixture.tokens.issue({ room, identity });
  const query = new URLSearchParams({ url: fixture.wsUrl, token, name: identity });
  await tab.goto(`${pageOrigin}/?${query}`);
  return tab;
}

const state = (tab) => tab.evaluate(() => window.__state);

async function until(tab, test, what) {
  const deadline = Date.now() + WAIT_MS;
  for (;;) {
    const current = await state(tab);
    if (test(current)) return current;
    if (Date.now() > deadline) assert.fail(`${what}; page state ${JSON.stringify(current)}`);
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}

function hears(tab, identity, hz) {
  return until(
    tab,
    (s) => s.heard[identity] && Math.abs(s.heard[identity].hz - hz) / hz < 0.02 && s.heard[identity].db > -60,
    `no ${hz} Hz from ${identity}`,
  );
}

function freshRoom() {
  roomCount += 1;
  return `browser-room-${roomCount}`;
}

test('two pages on /rtc/v1 hear each other, see each other speak and read each other\'s metadata', async () => {
  const room = freshRoom();
  const host = await participant(room, 'host', 440);
  const guest = await participant(room, 'guest', 660);
  await hears(host, 'guest', 660);
  await hears(guest, 'host', 440);
  await until(host, (s) => s.metadata.guest === JSON.stringify({ name: 'guest' }), 'no metadata of the guest');
  await until(guest, (s) => s.speakers.includes('host'), 'the host is not among the speakers');
  const paths = fixture.media.controls.requests().filter((r) => r.identity === 'host').map((r) => [r.path, r.outcome]);
  assert.deepEqual(paths, [['/rtc/v1', 'joined']]);
});

test('with v1 off the client falls back to /rtc and still hears', async () => {
  fixture.media.controls.setV1Enabled(false);
  const room = freshRoom();
  const start = fixture.media.controls.requests().length;
  const host = await participant(room, 'host', 440);
  const guest = await participant(room, 'guest', 660);
  await hears(host, 'guest', 660);
  await hears(guest, 'host', 440);
  const seen = fixture.media.controls.requests().slice(start).map((r) => `${r.path} ${r.outcome}`);
  for (const expected of ['/rtc/v1 404', '/rtc/v1/validate 404', '/rtc joined']) assert.ok(seen.includes(expected), `${expected} in ${seen}`);
});

test('a dropped socket reconnects and the sound goes on', async () => {
  const room = freshRoom();
  const host = await participant(room, 'host', 440);
  const guest = await participant(room, 'guest', 660);
  await hears(host, 'guest', 660);
  assert.equal(fixture.media.controls.dropSocket('host', room), 1);
  await until(host, (s) => s.events.includes('reconnected'), 'the host did not reconnect');
  const { events } = await state(host);
  assert.ok(events.includes('signalReconnecting') || events.includes('reconnecting'), events.join(', '));
  assert.ok(!events.some((e) => e.startsWith('disconnected')), events.join(', '));
  await host.evaluate(() => (window.__state.heard = {}));
  await hears(host, 'guest', 660);
  await hears(guest, 'host', 440);
});

test('closing the room disconnects both pages with the room-deleted reason', async () => {
  const room = freshRoom();
  const host = await participant(room, 'host', 440);
  const guest = await participant(room, 'guest', 660);
  await until(guest, (s) => s.events.includes('microphonePublished'), 'the guest did not publish');
  await until(host, (s) => s.connected, 'the host did not connect');
  assert.equal(fixture.media.controls.closeRoom(room), 2);
  for (const tab of [host, guest]) {
    await until(tab, (s) => s.events.includes(`disconnected ${DisconnectReason.ROOM_DELETED}`), 'no room-deleted disconnect');
  }
});
