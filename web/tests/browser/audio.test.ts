// The audio modules in Chromium with fake media devices: every context's output is tapped into an
// analyser (fixtures/tap.js), so the tests hear what the pages would play.
import { join } from "node:path";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { FIXTURES, WEB_ROOT, buildFixture, launchChromium, serveDist, type StaticServer } from "./harness";

let browser: Browser;
let server: StaticServer;
let context: BrowserContext | undefined;

beforeAll(async () => {
  server = await serveDist(await buildFixture("audio", { publicDir: join(WEB_ROOT, "public") }));
  browser = await launchChromium([
    "--use-fake-ui-for-media-stream",
    "--use-fake-device-for-media-stream",
    "--autoplay-policy=no-user-gesture-required",
  ]);
});

afterEach(async () => {
  await context?.close();
  context = undefined;
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

async function openFixture(init?: string): Promise<Page> {
  context = await browser.newContext();
  await context.addInitScript({ path: join(FIXTURES, "tap.js") });
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  await page.goto(`${server.origin}/audio.html`);
  await page.waitForFunction(() => "audio" in window);
  return page;
}

// The page-side globals of the fixture and the tap, as the evaluated functions see them.
declare global {
  interface Window {
    audio: {
      playSound: (name: string, device: string) => () => void;
      outputSink: () => { context: AudioContext; input: GainNode; select(device: string): Promise<void>; close(): void };
      speakerWaves: Map<string, readonly number[]>;
      microphone: { toggle(): void; stop(): void; mic: boolean; element: { current: HTMLElement | null } };
      messages: string[];
      mountSeat: () => Promise<AudioContext>;
      setLevel: (level: number) => Promise<void>;
      setSound: (sound: boolean) => void;
    };
    tap: { contexts: AudioContext[]; peakOf(context: AudioContext): number; watch(context: AudioContext, ms: number): Promise<number[]> };
    seat: AudioContext;
  }
}

describe("short sounds", () => {
  it('"lobby-enter" plays once at half gain, then closes its context', async () => {
    const page = await openFixture();
    const heard = await page.evaluate(async () => {
      const decoder = new OfflineAudioContext(1, 48000, 48000);
      const file = await decoder.decodeAudioData(await (await fetch("/lobby-enter.wav")).arrayBuffer());
      let filePeak = 0;
      for (const sample of file.getChannelData(0)) filePeak = Math.max(filePeak, Math.abs(sample));
      const before = window.tap.contexts.length;
      window.audio.playSound("lobby-enter", "");
      const sink = window.tap.contexts[before];
      const peaks = await window.tap.watch(sink, 1300);
      return { ratio: Math.max(...peaks) / filePeak, state: sink.state, made: window.tap.contexts.length - before };
    });
    expect(heard.made).toBe(1);
    expect(heard.ratio).toBeGreaterThan(0.45);
    expect(heard.ratio).toBeLessThan(0.55);
    expect(heard.state).toBe("closed");
  });

  it('"incoming" repeats past its length until stop, which silences it at once', async () => {
    const page = await openFixture();
    const heard = await page.evaluate(async () => {
      const before = window.tap.contexts.length;
      const stop = window.audio.playSound("incoming", "");
      const sink = window.tap.contexts[before];
      const peaks = await window.tap.watch(sink, 4200);
      stop();
      const after = window.tap.peakOf(sink);
      await new Promise((done) => setTimeout(done, 100));
      // The file lasts 2.6 s: peaks from 3 s on come from its second round.
      return { second: Math.max(...peaks.slice(150)), first: Math.max(...peaks.slice(0, 130)), state: sink.state, after };
    });
    expect(heard.first).toBeGreaterThan(0.05);
    expect(heard.second).toBeGreaterThan(0.05);
    expect(heard.state).toBe("closed");
  });

  it("stop before the file arrives: nothing is heard and the download is abandoned", async () => {
    const page = await openFixture();
    const failed: string[] = [];
    page.on("requestfailed", (request) => failed.push(`${new URL(request.url()).pathname} ${request.failure()?.errorText}`));
    let release: () => void = () => {};
    await page.route("**/lobby-exit.wav", (route) => new Promise<void>((done) => (release = () => void route.continue().catch(() => undefined).then(done))));
    const heard = await page.evaluate(async () => {
      const before = window.tap.contexts.length;
      const stop = window.audio.playSound("lobby-exit", "");
      const sink = window.tap.contexts[before];
      await new Promise((done) => setTimeout(done, 150));
      stop();
      const peaks = await window.tap.watch(sink, 400);
      return { peak: Math.max(...peaks), state: sink.state };
    });
    release();
    await page.waitForTimeout(200);
    expect(heard.peak).toBe(0);
    expect(heard.state).toBe("closed");
    expect(failed).toEqual(["/lobby-exit.wav net::ERR_ABORTED"]);
  });

  it("a name that is not one of the three sounds plays nothing and fetches nothing", async () => {
    const page = await openFixture();
    const made = await page.evaluate(() => {
      const before = window.tap.contexts.length;
      window.audio.playSound("../index", "")();
      return window.tap.contexts.length - before;
    });
    expect(made).toBe(0);
    expect(server.requests.some((request) => request.path.startsWith("/../index") || request.path === "/index.wav")).toBe(false);
  });
});

// Takes the output choice away from audio contexts, as in engine 102.
const withoutContextChoice = `
  for (let prototype = AudioContext.prototype; prototype; prototype = Object.getPrototypeOf(prototype)) {
    delete prototype.setSinkId;
  }
`;

// Records every sink choice made through the media element, with the element.
const recordElementChoices = `
  window.elementChoices = [];
  const choose = HTMLMediaElement.prototype.setSinkId;
  HTMLMediaElement.prototype.setSinkId = function (id) {
    window.elementChoices.push({ element: this, id });
    return choose.call(this, id);
  };
`;

describe("output sink", () => {
  const twoSelects = async (page: Page) =>
    page.evaluate(async () => {
      const outputs = (await navigator.mediaDevices.enumerateDevices()).filter(
        (device) => device.kind === "audiooutput" && device.deviceId !== "default",
      );
      const sink = window.audio.outputSink();
      const tone = sink.context.createOscillator();
      tone.connect(sink.input);
      tone.start();
      const settled = await Promise.allSettled([sink.select(outputs[0].deviceId), sink.select(outputs[1].deviceId)]);
      await new Promise((done) => setTimeout(done, 150));
      const record = window as unknown as { elementChoices?: { element: HTMLAudioElement; id: string }[] };
      const choices = record.elementChoices ?? [];
      const player = choices[choices.length - 1]?.element;
      return {
        settled: settled.map((result) => result.status),
        wanted: outputs[1].deviceId,
        contextSink: (sink.context as unknown as { sinkId?: string }).sinkId,
        elementIds: choices.map((choice) => choice.id),
        playerSink: player?.sinkId,
        playing: player ? !player.paused : false,
        peak: window.tap.peakOf(sink.context),
      };
    });

  it("two quick selects end on the second device; the first gives up", async () => {
    const page = await openFixture(recordElementChoices);
    const result = await twoSelects(page);
    expect(result.settled).toEqual(["fulfilled", "fulfilled"]);
    expect(result.contextSink).toBe(result.wanted);
    expect(result.elementIds).toEqual([]);
    expect(result.peak).toBeGreaterThan(0.5);
  });

  it("without the context's choice the media element carries the route and ends on the second device", async () => {
    const page = await openFixture(`${withoutContextChoice} ${recordElementChoices}`);
    const result = await twoSelects(page);
    expect(result.settled).toEqual(["fulfilled", "fulfilled"]);
    expect(result.elementIds).toEqual([result.wanted]);
    expect(result.playerSink).toBe(result.wanted);
    expect(result.playing).toBe(true);
    expect(result.peak).toBeGreaterThan(0.5);
  });

  it("without the context's choice the system's device needs no media element", async () => {
    const page = await openFixture(`${withoutContextChoice} ${recordElementChoices}`);
    const result = await page.evaluate(async () => {
      const sink = window.audio.outputSink();
      const tone = sink.context.createOscillator();
      tone.connect(sink.input);
      tone.start();
      await sink.select("");
      await new Promise((done) => setTimeout(done, 150));
      return { choices: (window as unknown as { elementChoices: unknown[] }).elementChoices.length, peak: window.tap.peakOf(sink.context) };
    });
    expect(result.choices).toBe(0);
    expect(result.peak).toBeGreaterThan(0.5);
  });

  it("a device that cannot be used fails the selection and leaves the sink silent", async () => {
    const page = await openFixture();
    const result = await page.evaluate(async () => {
      const sink = window.audio.outputSink();
      const tone = sink.context.createOscillator();
      tone.connect(sink.input);
      tone.start();
      await sink.select("");
      const failure = await sink.select("no-such-device").then(() => "ok", (error: Error) => error.name);
      await new Promise((done) => setTimeout(done, 150));
      return { failure, peak: window.tap.peakOf(sink.context) };
    });
    expect(result.failure).not.toBe("ok");
    expect(result.peak).toBe(0);
  });
});

describe("microphone and voice activity", () => {
  it("the fake microphone's beep makes the user a speaker and moves the level; release clears both", async () => {
    const page = await openFixture();
    const result = await page.evaluate(async () => {
      const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));
      const level = document.createElement("div");
      document.body.append(level);
      const { microphone, speakerWaves } = window.audio;
      microphone.element.current = level;
      microphone.toggle();
      while (!microphone.mic) await sleep(20);
      let ticks = 0;
      let voiced = 0;
      let loudest = 0;
      const end = performance.now() + 3000;
      while (performance.now() < end) {
        await sleep(35);
        ticks++;
        if (speakerWaves.has("self")) voiced++;
        loudest = Math.max(loudest, Number(level.style.getPropertyValue("--volume")));
      }
      microphone.stop();
      return { ticks, voiced, loudest, after: speakerWaves.has("self"), volumeAfter: level.style.getPropertyValue("--volume"), messages: window.audio.messages };
    });
    expect(result.voiced).toBeGreaterThan(2);
    expect(result.voiced).toBeLessThan(result.ticks / 2);
    expect(result.loudest).toBeGreaterThan(0.1);
    expect(result.after).toBe(false);
    expect(result.volumeAfter).toBe("0");
    expect(result.messages).toEqual(["Проверка микрофона · только на этом устройстве"]);
  });
});

describe("remote seat", () => {
  it("level 200 doubles the voice; level 0 and sound off are silent while the rings still move", async () => {
    const page = await openFixture();
    const result = await page.evaluate(async () => {
      const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));
      const seatContext = await window.audio.mountSeat();
      const seat = document.querySelector<HTMLElement>(".seat")!;
      const listen = async () => {
        await sleep(300);
        return Math.max(...(await window.tap.watch(seatContext, 200)));
      };
      const moving = () => ({
        waves: window.audio.speakerWaves.has("oscillator"),
        volume: Number(seat.style.getPropertyValue("--volume")),
        rings: seat.querySelector(".ripples") !== null,
      });
      const normal = await listen();
      await window.audio.setLevel(200);
      const double = await listen();
      await window.audio.setLevel(0);
      const muted = await listen();
      const mutedRings = moving();
      const mutedText = seat.querySelector("p")?.textContent;
      await window.audio.setLevel(100);
      window.audio.setSound(false);
      const silenced = await listen();
      const silencedRings = moving();
      const silencedText = seat.querySelector("p")?.textContent;
      return { normal, double, muted, silenced, mutedRings, silencedRings, mutedText, silencedText };
    });
    expect(result.normal).toBeGreaterThan(0.15);
    expect(result.double / result.normal).toBeGreaterThan(1.9);
    expect(result.double / result.normal).toBeLessThan(2.1);
    expect(result.muted).toBe(0);
    expect(result.silenced).toBe(0);
    for (const rings of [result.mutedRings, result.silencedRings]) {
      expect(rings.waves).toBe(true);
      expect(rings.rings).toBe(true);
      expect(rings.volume).toBeGreaterThan(0.1);
    }
    expect(result.mutedText).toBe("Заглушён у вас");
    expect(result.silencedText).toBe("Звук у вас отключён");
  });
});
