// Calls on the built pages against the voice service for tests in plain-HTTP mode standing in for the proxy:
// two browsers, each with a fake microphone playing its own tone, meet in a pair call and hear each other.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import { startVoiceService, type VoiceService } from "../../../tests/voice-service/src/service.mjs";
import { pairCodes } from "../../../tests/voice-service/src/routes/ticket.mjs";
import { seededPlayers } from "../../../tests/voice-service/src/store.mjs";
import { toneWav } from "./fixtures/toneWav.mjs";
import { FIXTURES, OUTPUT, launchChromium, serveDist, type StaticServer } from "./harness";

const SHOTS = join(OUTPUT, "screenshots");
const WELCOMED = JSON.stringify({ age: 30, gender: "female" });
const profile = (name: string) => JSON.stringify({ name, age: 30, country: "", about: "", likes: [], steam: "" });
const WAIT = { timeout: 20_000 };

let service: VoiceService;
let server: StaticServer;
let scratch: string;
const browsers = new Map<number, Browser>();
const opened: Page[] = [];

declare global {
  interface Window {
    voiceTap: { tone(ms?: number): Promise<{ hz: number; db: number } | null> };
  }
}

async function browserFor(hz: number): Promise<Browser> {
  let browser = browsers.get(hz);
  if (!browser) {
    const wav = join(scratch, `tone${hz}.wav`);
    writeFileSync(wav, toneWav(hz));
    browser = await launchChromium([
      "--use-fake-ui-for-media-stream",
      "--use-fake-device-for-media-stream",
      `--use-file-for-fake-audio-capture=${wav}`,
      "--allow-loopback-in-peer-connection",
      "--disable-features=WebRtcHideLocalIpsWithMdns",
      "--autoplay-policy=no-user-gesture-required",
    ]);
    browsers.set(hz, browser);
  }
  return browser;
}

/** The main page of a browser whose microphone plays `hz`, the desktop bridge aimed at the service. */
async function callPage(hz: number, name: string): Promise<Page> {
  const context = await (await browserFor(hz)).newContext({ viewport: { width: 1280, height: 760 } });
  await context.addInitScript(`window.morvastDesktop = { endpoint: () => Promise.resolve(${JSON.stringify(service.endpoint)}) };`);
  await context.addInitScript({ path: join(FIXTURES, "voiceTap.js") });
  await context.addInitScript((entries: Record<string, string>) => {
    for (const [key, value] of Object.entries(entries)) localStorage.setItem(`morvast.${key}`, value);
  }, { "intro.v1": WELCOMED, "profile.v1": profile(name) });
  const page = await context.newPage();
  opened.push(page);
  await page.goto(server.origin);
  return page;
}

/** Opens "Звонок по коду", arms the microphone and enters with the code. */
async function enterPair(page: Page, code: string, microphone = true): Promise<void> {
  await page.click("button.pairLink");
  await page.locator(".pilot .invite").waitFor();
  if (microphone) await page.click(".audioDock button >> nth=1");
  await page.fill('.invite input[type="password"]', code);
  await page.click('.invite button[type="submit"]');
}

const headingIs = (page: Page, text: string) =>
  page.waitForFunction((wanted) => document.querySelector(".callView .pair h2")?.textContent === wanted, text, WAIT);

async function hearsTone(page: Page, hz: number): Promise<void> {
  const deadline = Date.now() + 15_000;
  let last: { hz: number; db: number } | null = null;
  while (Date.now() < deadline) {
    last = await page.evaluate(() => window.voiceTap.tone(1200));
    if (last && last.db > -60 && Math.abs(last.hz - hz) / hz <= 0.02) return;
  }
  throw new Error(`expected ${hz} Hz, heard ${JSON.stringify(last)}`);
}

function pairRoom(pair: number) {
  return service.media.rooms().find((room) => room.name === `pair-${pair}`);
}

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  scratch = mkdtempSync(join(tmpdir(), "morvast-voice-"));
  service = await startVoiceService();
  server = await serveDist();
});

afterEach(async () => {
  await Promise.all(opened.splice(0).map((page) => page.context().close()));
  service.media.setV1Enabled(true);
  expect(service.recorder.violations()).toEqual([]);
});

afterAll(async () => {
  for (const browser of browsers.values()) await browser.close();
  await server?.close();
  await service?.close();
  rmSync(scratch, { recursive: true, force: true });
});

describe("pair call", () => {
  it("two people meet, see each other's names and hear each other's tones", async () => {
    const [host, guest] = pairCodes;
    const hostPage = await callPage(440, "Лера");
    await enterPair(hostPage, host.code.toLowerCase());
    await headingIs(hostPage, "Ждём собеседника");
    expect(await hostPage.locator(".seats .seat").last().textContent()).toContain("Вход по второму коду");

    const guestPage = await callPage(660, "Саша");
    await enterPair(guestPage, guest.code);
    await headingIs(hostPage, "В звонке двое");
    await headingIs(guestPage, "В звонке двое");

    // The saved profiles went out as metadata and name the other seat.
    await hostPage.waitForFunction(() => document.querySelectorAll(".seats .seat")[1]?.textContent?.includes("Саша"), null, WAIT);
    await guestPage.waitForFunction(() => document.querySelectorAll(".seats .seat")[1]?.textContent?.includes("Лера"), null, WAIT);
    expect(await hostPage.locator(".seats .seat").first().textContent()).toContain("Звук передаётся");

    await hearsTone(hostPage, 660);
    await hearsTone(guestPage, 440);
    await hostPage.screenshot({ path: join(SHOTS, "voice-pair-host.png") });

    // With sound off the guest hears nothing of the host.
    await guestPage.click(".audioDock button >> nth=0");
    await guestPage.waitForTimeout(300);
    const silent = await guestPage.evaluate(() => window.voiceTap.tone(1500));
    expect(silent === null || silent.db < -60).toBe(true);

    // The own leave: the other side waits again, and the own module closes.
    await guestPage.click(".controls button.coral");
    await headingIs(hostPage, "Ждём собеседника");
    await guestPage.locator(".pilot").waitFor({ state: "detached", ...WAIT });
  });

  it("five fast microphone toggles leave one published track", async () => {
    const [, , host] = pairCodes;
    const page = await callPage(440, "Лера");
    await enterPair(page, host.code, false);
    await headingIs(page, "Ждём собеседника");
    const micButton = page.locator(".audioDock button >> nth=1");
    for (let i = 0; i < 5; i += 1) await micButton.click();
    await page.waitForFunction(() => document.querySelector(".seats .seat")?.textContent?.includes("Микрофон включён · вы одни"), null, WAIT);
    await page.waitForTimeout(1_000);
    const tracks = pairRoom(host.pair)?.participants.find((p) => p.identity === "host")?.tracks as unknown[];
    expect(tracks).toHaveLength(1);
  });

  it("a dropped socket shows the recovering text, then the call is back", async () => {
    const [, , , guest] = pairCodes;
    const page = await callPage(440, "Саша");
    await enterPair(page, guest.code, false);
    await headingIs(page, "Ждём собеседника");
    expect(service.media.dropSocket("guest", `pair-${guest.pair}`)).toBe(1);
    await headingIs(page, "Восстанавливаем связь…");
    expect(await page.locator(".pilot .toast").textContent()).toBe("Восстанавливаем связь…");
    await headingIs(page, "Ждём собеседника");
    expect(await page.locator(".pilot .toast").count()).toBe(0);
  });

  it("a closed room ends the call with the connection text", async () => {
    const [, , , , host] = pairCodes;
    const page = await callPage(440, "Лера");
    await enterPair(page, host.code, false);
    await headingIs(page, "Ждём собеседника");
    service.media.closeRoom(`pair-${host.pair}`);
    await page.locator(".pilot .invite").waitFor(WAIT);
    expect(await page.locator(".pilot .toast").textContent()).toBe(
      "Соединение закрыто. Проверьте сеть и используйте разные коды на двух устройствах.",
    );
  });

  it("with the one-connection path off, the pages still connect and hear", async () => {
    service.media.setV1Enabled(false);
    const [, , , , host, guest] = pairCodes;
    const hostPage = await callPage(440, "Лера");
    const guestPage = await callPage(660, "Саша");
    await enterPair(hostPage, host.code);
    await enterPair(guestPage, guest.code);
    await headingIs(hostPage, "В звонке двое");
    await hearsTone(hostPage, 660);
    await hearsTone(guestPage, 440);
    const paths = service.media.requests().map((request) => `${request.path} ${request.outcome}`);
    expect(paths).toContain("/rtc/v1/validate 404");
    expect(paths.some((path) => path.startsWith("/rtc ") && path.endsWith("joined"))).toBe(true);
  });

  it("a wrong code shows its message and opens no media path", async () => {
    const before = service.media.requests().length;
    const page = await callPage(440, "Лера");
    await enterPair(page, "f".repeat(32), false);
    await page.waitForFunction(() => document.querySelector(".pilot .toast")?.textContent === "Код неверен или срок приглашения истёк.", null, WAIT);
    expect(service.media.requests().length).toBe(before);
    expect(await page.locator('.invite button[type="submit"]').isEnabled()).toBe(true);
  });
});

describe("live call", () => {
  const [lera, max] = seededPlayers;

  it("a group's voice channel is entered from its thread, and reloading the page gives the seat back", async () => {
    service.store.players[0].joined = true;
    const thread = service.store.addThread({ group: true, title: "Отряд", participants: [lera.id, max.id], owner: lera.id });
    const page = await callPage(440, "Лера");
    await page.click("button.pilotButton");
    await page.fill(".invite input[required]", "Лера");
    await page.fill('.invite input[type="password"]', lera.code);
    await page.click('.invite button[type="submit"]');
    await page.click(".pilot nav button >> nth=1");
    await page.click(`.pilot .directory button:has-text("${thread.title}")`);
    await page.click('.pilot .voiceChannel button.gold:has-text("Войти в звонок")');

    await page.locator(".callView .lobby.network .seats .seat").waitFor(WAIT);
    expect(await page.locator(".callView .roomTitle h2").textContent()).toBe("Отряд");
    // A group's room shows its recruiting state as a label, never the open/close button.
    expect(await page.locator(".callView header span.access").textContent()).toBe("Набор закрыт");
    expect(await page.locator(".callView header button.access").count()).toBe(0);
    const [grant] = service.recorder.bodies("/rooms", "ready");
    expect(grant).toMatchObject({ code: lera.code, name: "Лера" });
    await page.waitForFunction(() => !document.querySelector(".pilot .toast"), null, WAIT);
    await page.screenshot({ path: join(SHOTS, "voice-live-group.png") });

    await page.reload();
    await expect.poll(() => service.recorder.bodies("/rooms", "leave").length, WAIT).toBe(1);
    expect(service.recorder.bodies("/rooms", "leave")[0]).toMatchObject({ key: grant.key, uid: grant.uid });
    expect(service.store.liveRooms.size).toBe(0);
  });
});
