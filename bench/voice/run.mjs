// The voice call's speed, reported as figures beside baselines measured in the same run:
// 1. Press of "Войти в звонок" to the ready call (p50/p90 of 20) in the test build through its proxy, beside
//    the same page build in Chromium joining the voice service for tests straight (target ≤ 1.5×, p50 ≤ 1 s).
// 2. Mouth to ear: 30 ms bursts from the talker's capture onset to the listener's output, between two test
//    builds in a pair call, beside two peer connections in one page of the same engine (target p50 ≤ 150 ms).
// 3. The voice module's size beside 653,541 bytes.
// Runs in a network namespace of its own (the service binds the voice host's port).
// Usage: node --experimental-websocket bench/voice/run.mjs <test program> <page build>
import { readdirSync, readFileSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { extname, join, resolve } from "node:path";
import { launch, openMainPage, startDisplay } from "../../tests/e2e/harness.mjs";
import { waitFor } from "../../tests/e2e/cdp.mjs";
import { issueCertificate } from "../../tests/voice-service/src/certificate.mjs";
import { startVoiceService, VOICE_HOST_PORT } from "../../tests/voice-service/src/service.mjs";
import { pairCodes } from "../../tests/voice-service/src/routes/ticket.mjs";

const [program, dist] = process.argv.slice(2);
if (!program || !dist) {
  console.error("Usage: run.mjs <test program> <page build>");
  process.exit(2);
}
const require = createRequire(resolve(import.meta.dirname, "../../web/package.json"));
const { chromium } = require("playwright-core");

const RUNS = 20;
const WARM_UP = 2;
const REFERENCE_MODULE_BYTES = 653_541;
const ENGINE_SWITCHES = ["--allow-loopback-in-peer-connection", "--disable-features=WebRtcHideLocalIpsWithMdns", "--use-fake-device-for-media-stream"];
const WELCOMED = { "morvast.intro.v1": JSON.stringify({ age: 27, gender: "female" }) };
const js = (value) => JSON.stringify(value);

// One press to ready, measured inside the page, then the user's leave.
const pressToReady = (code) => `(async () => {
  const q = (selector) => document.querySelector(selector);
  const until = (test) => new Promise((done) => { const tick = () => (test() ? done() : setTimeout(tick, 1)); tick(); });
  q("button.pairLink").click();
  await until(() => q('.invite input[type="password"]'));
  const field = q('.invite input[type="password"]');
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, ${js(code)});
  field.dispatchEvent(new Event("input", { bubbles: true }));
  await until(() => !q('.invite button[type="submit"]').disabled);
  const start = performance.now();
  q('.invite button[type="submit"]').click();
  await until(() => q(".callView .pair h2")?.textContent === "Ждём собеседника");
  const ms = performance.now() - start;
  q(".controls button.coral").click();
  await until(() => !q(".pilot"));
  return ms;
})()`;

// A fake microphone of 30 ms bursts every 500 ms; each burst's start goes into __onsets in wall-clock ms.
const BURST_MICROPHONE = `(() => {
  window.__onsets = [];
  window.__burstSource = (context) => {
    const oscillator = context.createOscillator();
    oscillator.frequency.value = 440;
    const gate = context.createGain();
    gate.gain.value = 0;
    oscillator.connect(gate);
    oscillator.start();
    setInterval(() => {
      const at = context.currentTime + 0.1;
      const wall = performance.timeOrigin + performance.now() + (at - context.currentTime) * 1000;
      gate.gain.setValueAtTime(0.5, at);
      gate.gain.setValueAtTime(0, at + 0.03);
      window.__onsets.push(wall);
    }, 500);
    return gate;
  };
  const original = navigator.mediaDevices.getUserMedia.bind(navigator.mediaDevices);
  window.__deviceMicrophone = original;
  navigator.mediaDevices.getUserMedia = async (constraints) => {
    if (!constraints || !constraints.audio) return original(constraints);
    const context = new AudioContext();
    const out = context.createMediaStreamDestination();
    out.__microphone = true;
    window.__burstSource(context).connect(out);
    return out.stream;
  };
})()`;

// Marks the wall-clock ms at which the page's output rises above a threshold after quiet, into __heard.
const ONSET_TAP = `(() => {
  window.__heard = [];
  const connect = AudioNode.prototype.connect;
  const watched = new WeakSet();
  const watch = (context) => {
    if (watched.has(context)) return null;
    watched.add(context);
    const analyser = context.createAnalyser();
    analyser.fftSize = 256;
    const samples = new Float32Array(analyser.fftSize);
    let quietSince = 0;
    let loud = false;
    setInterval(() => {
      analyser.getFloatTimeDomainData(samples);
      let peak = 0;
      for (const sample of samples) peak = Math.max(peak, Math.abs(sample));
      const now = performance.timeOrigin + performance.now();
      if (peak > 0.05) {
        if (!loud && now - quietSince > 200) window.__heard.push(now);
        loud = true;
      } else {
        if (loud) quietSince = now;
        loud = false;
      }
    }, 1);
    return analyser;
  };
  window.__watch = watch;
  const taps = new WeakMap();
  AudioNode.prototype.connect = function (target, ...rest) {
    const result = connect.apply(this, [target, ...rest]);
    if (target instanceof AudioDestinationNode || (target instanceof MediaStreamAudioDestinationNode && !target.__microphone)) {
      let tap = taps.get(this.context);
      if (!tap) {
        tap = watch(this.context);
        if (tap) taps.set(this.context, tap);
      }
      if (tap) connect.call(this, tap);
    }
    return result;
  };
})()`;

// Two peer connections in one page: the burst source into one, heard out of the other. The page holds a
// microphone grant meanwhile, as in a call: the engine offers candidates only then.
const LOOPBACK = `(async () => {
  window.__grant = await window.__deviceMicrophone({ audio: true });
  const context = new AudioContext();
  await context.resume();
  const out = context.createMediaStreamDestination();
  out.__microphone = true;
  window.__burstSource(context).connect(out);
  const sender = new RTCPeerConnection();
  const receiver = new RTCPeerConnection();
  sender.onicecandidate = (event) => event.candidate && receiver.addIceCandidate(event.candidate);
  receiver.onicecandidate = (event) => event.candidate && sender.addIceCandidate(event.candidate);
  const heard = new Promise((done) => (receiver.ontrack = (event) => done(event.streams[0] ?? new MediaStream([event.track]))));
  sender.addTrack(out.stream.getAudioTracks()[0], out.stream);
  await sender.setLocalDescription(await sender.createOffer());
  await receiver.setRemoteDescription(sender.localDescription);
  await receiver.setLocalDescription(await receiver.createAnswer());
  await sender.setRemoteDescription(receiver.localDescription);
  const stream = await heard;
  const element = new Audio();
  element.muted = true;
  element.srcObject = stream;
  element.play().catch(() => undefined);
  const listen = new AudioContext();
  await listen.resume();
  listen.createMediaStreamSource(stream).connect(listen.destination);
  window.__onsets = [];
  window.__heard = [];
  return true;
})()`;

function quantile(values, q) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

const figure = (values) => ({ p50: Math.round(quantile(values, 0.5)), p90: Math.round(quantile(values, 0.9)), n: values.length });

// Each heard onset against the latest burst sent before it, within 400 ms.
function delays(onsets, heard) {
  const found = [];
  for (const at of heard) {
    const sent = onsets.filter((onset) => onset <= at && at - onset < 400).at(-1);
    if (sent !== undefined) found.push(at - sent);
  }
  return found;
}

async function pressRuns(evaluate) {
  const times = [];
  for (let i = 0; i < WARM_UP + RUNS; i += 1) {
    const { code } = pairCodes[i % pairCodes.length];
    const ms = await evaluate(pressToReady(code));
    if (i >= WARM_UP) times.push(ms);
    await new Promise((done) => setTimeout(done, 300));
  }
  return times;
}

async function programPage(display, init = []) {
  process.env.QTWEBENGINE_CHROMIUM_FLAGS = ENGINE_SWITCHES.join(" ");
  const running = await launch(program, { display });
  delete process.env.QTWEBENGINE_CHROMIUM_FLAGS;
  const page = await openMainPage(running);
  await page.send("Page.enable");
  for (const source of init) await page.send("Page.addScriptToEvaluateOnNewDocument", { source });
  await page.evaluate(`(() => { for (const [k, v] of Object.entries(${js(WELCOMED)})) localStorage.setItem(k, v); location.reload(); })()`).catch(() => undefined);
  await waitFor(() => page.evaluate(`document.readyState === "complete" && !!document.querySelector("button.pairLink")`), { what: "the reloaded page" });
  return { running, page };
}

function serveBuild(root) {
  const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".svg": "image/svg+xml", ".webp": "image/webp", ".woff2": "font/woff2", ".wav": "audio/wav" };
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, "http://pages").pathname);
    const file = join(root, path === "/" ? "index.html" : path);
    if (!file.startsWith(root) || !statSync(file, { throwIfNoEntry: false })?.isFile()) return response.writeHead(404).end();
    response.writeHead(200, { "content-type": types[extname(file)] ?? "application/octet-stream" }).end(readFileSync(file));
  });
  return new Promise((done) => server.listen(0, "127.0.0.1", () => done(server)));
}

async function directPresses(plain) {
  const pages = await serveBuild(resolve(dist));
  const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", headless: true, args: ["--disable-gpu", ...ENGINE_SWITCHES] });
  const context = await browser.newContext();
  await context.addInitScript(`window.morvastDesktop = { endpoint: () => Promise.resolve(${js(plain.endpoint)}) };`);
  await context.addInitScript(`(() => { for (const [k, v] of Object.entries(${js(WELCOMED)})) localStorage.setItem(k, v); })()`);
  const page = await context.newPage();
  await page.goto(`http://127.0.0.1:${pages.address().port}/`);
  await page.waitForSelector("button.pairLink");
  const times = await pressRuns((expression) => page.evaluate(expression));
  await browser.close();
  pages.close();
  return times;
}

async function mouthToEar(display) {
  const talker = await programPage(display, [BURST_MICROPHONE]);
  const listener = await programPage(display, [BURST_MICROPHONE, ONSET_TAP]);
  const [host, guest] = pairCodes;
  const enter = async (page, code, microphone) => {
    await page.evaluate(`document.querySelector("button.pairLink").click()`);
    await waitFor(() => page.evaluate(`!!document.querySelector('.invite input[type="password"]')`), { what: "the entry form" });
    if (microphone) await page.evaluate(`document.querySelector(".audioDock button:nth-child(2)").click()`);
    await page.evaluate(`(() => {
      const field = document.querySelector('.invite input[type="password"]');
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, ${js(code)});
      field.dispatchEvent(new Event("input", { bubbles: true }));
    })()`);
    await waitFor(() => page.evaluate(`!document.querySelector('.invite button[type="submit"]').disabled`), { what: "the submit button" });
    await page.evaluate(`document.querySelector('.invite button[type="submit"]').click()`);
  };
  await enter(talker.page, host.code, true);
  await enter(listener.page, guest.code, false);
  for (const side of [talker, listener]) {
    await waitFor(() => side.page.evaluate(`document.querySelector(".callView .pair h2")?.textContent === "В звонке двое"`), { timeout: 30000, what: "the call" });
  }
  await new Promise((done) => setTimeout(done, 3000));
  await listener.page.evaluate("window.__heard = []");
  await talker.page.evaluate("window.__onsets = []");
  await new Promise((done) => setTimeout(done, 10000));
  const call = delays(await talker.page.evaluate("window.__onsets"), await listener.page.evaluate("window.__heard"));

  await listener.page.evaluate(`document.querySelector(".controls button.coral").click()`);
  await listener.page.evaluate(LOOPBACK);
  await new Promise((done) => setTimeout(done, 3000));
  await listener.page.evaluate("window.__onsets = []; window.__heard = []");
  await new Promise((done) => setTimeout(done, 10000));
  const loop = delays(await listener.page.evaluate("window.__onsets"), await listener.page.evaluate("window.__heard"));
  for (const side of [talker, listener]) {
    side.page.close();
    await side.running.stop();
  }
  return { call, loop };
}

function moduleBytes() {
  const assets = join(resolve(dist), "assets");
  const file = readdirSync(assets).find((name) => /^Pilot-.*\.js$/.test(name));
  return statSync(join(assets, file)).size;
}

const tls = issueCertificate({ caCert: process.env.MORVAST_TEST_AUTHORITY_CERT, caKey: process.env.MORVAST_TEST_AUTHORITY_KEY });
const service = await startVoiceService({ tls, port: VOICE_HOST_PORT });
const plain = await startVoiceService();
const display = await startDisplay();
try {
  const direct = await directPresses(plain);
  const { running, page } = await programPage(display.display);
  const proxied = await pressRuns((expression) => page.evaluate(expression));
  page.close();
  await running.stop();
  const ear = await mouthToEar(display.display);
  const bytes = moduleBytes();
  const program50 = quantile(proxied, 0.5);
  const direct50 = quantile(direct, 0.5);
  console.log(JSON.stringify({
    pressToReady: {
      program: figure(proxied),
      chromiumDirect: figure(direct),
      ratioP50: Math.round((program50 / direct50) * 100) / 100,
      target: "ratio ≤ 1.5 and program p50 ≤ 1000 ms",
    },
    mouthToEar: {
      call: figure(ear.call),
      twoPeerConnections: figure(ear.loop),
      ratioP50: Math.round((quantile(ear.call, 0.5) / quantile(ear.loop, 0.5)) * 100) / 100,
      target: "call p50 ≤ 150 ms",
    },
    voiceModule: { bytes, reference: REFERENCE_MODULE_BYTES, ratio: Math.round((bytes / REFERENCE_MODULE_BYTES) * 1000) / 1000 },
  }, null, 2));
} finally {
  display.stop();
  await service.close();
  await plain.close();
}
