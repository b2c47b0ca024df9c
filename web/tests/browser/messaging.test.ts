// Messaging on the built pages: the demo tabs kept on the device, pictures, and live messaging against
// the voice service for tests in plain-HTTP mode standing in for the proxy.
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { startVoiceService, type VoiceService } from "../../../tests/voice-service/src/service.mjs";
import { seededPlayers } from "../../../tests/voice-service/src/store.mjs";
import { OUTPUT, useBrowserPages } from "./harness";

const WELCOMED = JSON.stringify({ age: 30, gender: "female" });
const SHOTS = join(OUTPUT, "screenshots");
const [lera, max] = seededPlayers;

// Counts decodes, so a refusal can be shown to happen before any.
const COUNT_DECODES = `
  window.__decodes = 0;
  const decode = window.createImageBitmap.bind(window);
  window.createImageBitmap = (...args) => { window.__decodes += 1; return decode(...args); };
`;

const openPage = useBrowserPages();
const opened: Page[] = [];
// Every test's pages close when it ends, so no earlier page keeps polling or reading.
const newPage: typeof openPage = async (stored, options) => {
  const page = await openPage(stored, options);
  opened.push(page);
  return page;
};

let service: VoiceService;
beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  service = await startVoiceService();
});
afterAll(() => service?.close());
afterEach(async () => {
  await Promise.all(opened.splice(0).map((page) => page.context().close()));
  expect(service.recorder.violations()).toEqual([]);
  service.hooks.clear();
});

function image(spec: string, format: "png" | "jpg"): Buffer {
  return execFileSync("convert", [...spec.split(" "), `${format}:-`], { maxBuffer: 64 * 1024 * 1024 });
}

// A PNG that is only a header: its size can be read, its pixels never decoded.
function pngHeader(width: number, height: number): Buffer {
  const ihdr = Buffer.alloc(25);
  ihdr.writeUInt32BE(13, 0);
  ihdr.write("IHDR", 4, "latin1");
  ihdr.writeUInt32BE(width, 8);
  ihdr.writeUInt32BE(height, 12);
  ihdr.set([8, 6, 0, 0, 0], 16);
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), ihdr, Buffer.alloc(12)]);
}

const NAV = { groups: "nav button >> nth=1", messages: "nav button >> nth=2" };

async function demoPage(stored: Record<string, string> = {}, tab: keyof typeof NAV = "messages"): Promise<Page> {
  const page = await newPage({ "intro.v1": WELCOMED, ...stored }, { init: COUNT_DECODES });
  await page.click(NAV[tab]);
  await page.locator(".social .thread .history").waitFor();
  return page;
}

async function naturalSize(page: Page, src: string) {
  return page.evaluate(async (url) => {
    const img = new Image();
    img.src = url;
    await img.decode();
    return [img.naturalWidth, img.naturalHeight];
  }, src);
}

const storedPicture = (page: Page, key: string) =>
  page.evaluate(
    (name) =>
      new Promise<string>((resolve, reject) => {
        const open = indexedDB.open("morvast.demo.pictures", 1);
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const get = open.result.transaction("pictures").objectStore("pictures").get(name);
          get.onsuccess = () => resolve(get.result ?? "");
        };
      }),
    key,
  );

describe("pictures", () => {
  it.each([
    ["a 13 MB PNG", { name: "big.png", mimeType: "image/png", buffer: Buffer.concat([pngHeader(10, 10), Buffer.alloc(13 * 1024 * 1024)]) }, "Выберите PNG, JPEG или WebP до 12 МБ."],
    ["a GIF", { name: "a.gif", mimeType: "image/gif", buffer: Buffer.from("GIF89a") }, "Выберите PNG, JPEG или WebP до 12 МБ."],
    ["a file with no type", { name: "a", mimeType: "", buffer: pngHeader(10, 10) }, "Выберите PNG, JPEG или WebP до 12 МБ."],
    ["a 9,000 × 5,000 image", { name: "wide.png", mimeType: "image/png", buffer: pngHeader(9000, 5000) }, "Слишком большое разрешение изображения."],
    ["a 16,384 × 16,384 PNG", { name: "huge.png", mimeType: "image/png", buffer: pngHeader(16384, 16384) }, "Слишком большое разрешение изображения."],
  ])("refuses %s before decoding it", async (_, file, message) => {
    const page = await demoPage();
    await page.setInputFiles('.compose input[type="file"]', file);
    expect(await page.locator(".compose .mediaError").textContent()).toBe(message);
    expect(await page.evaluate(() => (window as unknown as { __decodes: number }).__decodes)).toBe(0);
    expect(await page.locator(".attachment").count()).toBe(0);
  });

  it("refuses a truncated JPEG as unreadable", async () => {
    const page = await demoPage();
    const whole = image("-size 300x200 gradient:red-blue", "jpg");
    await page.setInputFiles('.compose input[type="file"]', { name: "cut.jpg", mimeType: "image/jpeg", buffer: whole.subarray(0, whole.length >> 2) });
    expect(await page.locator(".compose .mediaError").textContent()).toBe("Не удалось открыть изображение.");
  });

  it.each([
    ["a small image keeps its size", "-size 200x100 xc:red", [200, 100]],
    ["a large photo shrinks to 1,600 px on its longer side", "-size 4000x3000 gradient:red-blue", [1600, 1200]],
  ])("%s", async (_, spec, size) => {
    const page = await demoPage();
    await page.setInputFiles('.compose input[type="file"]', { name: "p.png", mimeType: "image/png", buffer: image(spec, "png") });
    const preview = page.locator(".attachment img");
    await preview.waitFor();
    const src = (await preview.getAttribute("src")) ?? "";
    expect(src.startsWith("data:image/webp;base64,")).toBe(true);
    expect(await naturalSize(page, src)).toEqual(size);
  });

  it("shrinks a 1 × 20,000 strip to 1,600 px and keeps one pixel across", async () => {
    const page = await demoPage();
    await page.evaluate(async () => {
      const canvas = document.createElement("canvas");
      canvas.width = 1;
      canvas.height = 20_000;
      canvas.getContext("2d")!.fillRect(0, 0, 1, 20_000);
      const blob = await new Promise<Blob>((done) => canvas.toBlob((b) => done(b!), "image/png"));
      const input = document.querySelector<HTMLInputElement>('.compose input[type="file"]')!;
      const files = new DataTransfer();
      files.items.add(new File([blob], "strip.png", { type: "image/png" }));
      input.files = files.files;
      input.dispatchEvent(new Event("change", { bubbles: true }));
    });
    const preview = page.locator(".attachment img");
    await preview.waitFor();
    expect(await naturalSize(page, (await preview.getAttribute("src")) ?? "")).toEqual([1, 1600]);
  });

  it("makes a wide group photo a 384 × 384 picture of its centre, and removing it hides the remove button", async () => {
    const page = await demoPage({}, "groups");
    await page.setInputFiles('.topic input[aria-label="Фото группы"]', { name: "g.png", mimeType: "image/png", buffer: image("-size 4000x1000 gradient:red-blue", "png") });
    await page.locator(".topic .deleteBadge").waitFor();
    const badges = JSON.parse((await page.evaluate(() => localStorage.getItem("morvast.demo.badges"))) ?? "{}");
    const text = await storedPicture(page, badges.night);
    expect(await naturalSize(page, `data:image/webp;base64,${text}`)).toEqual([384, 384]);
    await page.locator(".topic .badgeImage img").waitFor();
    await page.click(".topic .deleteBadge");
    await page.locator(".topic .deleteBadge").waitFor({ state: "detached" });
    expect(JSON.parse((await page.evaluate(() => localStorage.getItem("morvast.demo.badges"))) ?? "{}").night).toBe("");
    expect(await storedPicture(page, badges.night)).toBe("");
  });
});

function storedThread(count: number) {
  return Array.from({ length: count }, (_, i) => ({ from: i % 2 ? "lera" : "anya", text: `строка ${i + 1}`, created: 1_700_000_000 + i * 60, time: "12:00" }));
}

describe("demo messaging", () => {
  it("renders the newest 60 of 100 lines, then all 100 with the former first line kept in place", async () => {
    const page = await demoPage({ "demo.dialogs.v1": JSON.stringify({ anya: storedThread(100) }) });
    const lines = page.locator(".history .line");
    expect(await lines.count()).toBe(60);
    expect(await lines.first().locator("p").textContent()).toContain("строка 41");
    await page.locator(".history").evaluate((log) => (log.scrollTop = 0));
    const before = (await page.locator('.line[data-message-id="41"]').boundingBox())!.y;
    await page.click(".history .previous");
    await page.waitForFunction(() => document.querySelectorAll(".history .line").length === 100);
    const after = (await page.locator('.line[data-message-id="41"]').boundingBox())!.y;
    expect(Math.abs(after - before)).toBeLessThanOrEqual(2);
    expect(await page.locator(".history .previous").count()).toBe(0);
  });

  it("moves the persona written to last to the top with the own text as preview", async () => {
    const page = await demoPage();
    const names = () => page.locator(".directory .threads b").allTextContents();
    expect(await names()).toEqual(["Аня", "Макс", "Илья", "Катя", "Саша"]);
    await page.click('.directory button:has-text("Катя")');
    await page.fill(".compose input[type=text]", "Привет, Катя");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.querySelector(".directory .threads b")?.textContent === "Катя");
    expect(await page.locator(".directory .threads button >> nth=0").locator("small").textContent()).toBe("Вы · Привет, Катя");
    await page.click('.directory button:has-text("Макс")');
    await page.fill(".compose input[type=text]", "А теперь Макс");
    await page.click('.compose button[type="submit"]');
    await page.waitForFunction(() => document.querySelector(".directory .threads b")?.textContent === "Макс");
    expect((await names()).slice(0, 2)).toEqual(["Макс", "Катя"]);
    const stored = JSON.parse((await page.evaluate(() => localStorage.getItem("morvast.demo.dialogs.v1"))) ?? "{}");
    expect(Object.keys(stored)).toEqual(["katya", "max"]);
    expect(stored.katya.map((m: { from: string }) => m.from)).toEqual(["katya", "lera"]);
  });

  it("sends a typed disallowed link as the blocked text alone, and a picture-only message previews as a picture", async () => {
    const page = await demoPage();
    await page.setInputFiles('.compose input[type="file"]', { name: "p.png", mimeType: "image/png", buffer: image("-size 50x50 xc:green", "png") });
    await page.locator(".attachment").waitFor();
    await page.fill(".compose input[type=text]", "глянь example.com");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.querySelectorAll(".history .line.mine").length === 1);
    const stored = JSON.parse((await page.evaluate(() => localStorage.getItem("morvast.demo.dialogs.v1"))) ?? "{}");
    expect(stored.anya.at(-1)).toMatchObject({ from: "lera", text: "Ссылка заблокирована" });
    expect(stored.anya.at(-1).photo).toBeUndefined();
    await page.setInputFiles('.compose input[type="file"]', { name: "p.png", mimeType: "image/png", buffer: image("-size 50x50 xc:green", "png") });
    await page.locator(".attachment").waitFor();
    await page.keyboard.press("Enter");
    await page.locator(".history .line.mine .sentPicture img").waitFor();
    expect(await page.locator(".directory .threads button >> nth=0").locator("small").textContent()).toBe("Изображение");
  });

  it("shows stored opening lines in the interface language", async () => {
    const opening = { from: "anya", text: "Классно вчера поиграли! Повторим?", time: "19:18" };
    const own = { from: "lera", text: "Да!", created: 1_700_000_000, time: "10:00" };
    const page = await demoPage({ "demo.dialogs.v1": JSON.stringify({ anya: [opening, own] }), language: "en" });
    expect(await page.locator(".history .line >> nth=0").locator("p").textContent()).toContain("That was a great game yesterday!");
    expect(await page.locator(".history .line >> nth=1").locator("p").textContent()).toContain("Да!");
  });

  it.each([
    ["null", "null"],
    ["an array", "[]"],
    ["a thread that is not a list", JSON.stringify({ anya: "x", max: [{ from: "max", text: 5 }, { from: "max", text: "ok", time: "10:00" }] })],
  ])("treats stored dialogs of %s as empty or skips the bad entries", async (_, text) => {
    const page = await demoPage({ "demo.dialogs.v1": text, "demo.groups": text, "demo.badges": '{"night": 7}' });
    expect(await page.locator(".history .line").count()).toBe(1);
    await page.click(NAV.groups);
    await page.locator(".directory .threads button").first().waitFor();
    expect(await page.locator(".directory .threads button").count()).toBe(5);
  });

  it("keeps the draft and drops the stored picture when the write is refused", async () => {
    const page = await demoPage();
    await page.setInputFiles('.compose input[type="file"]', { name: "p.png", mimeType: "image/png", buffer: image("-size 20x20 xc:red", "png") });
    await page.locator(".attachment").waitFor();
    await page.fill(".compose input[type=text]", "не сохранится");
    await page.evaluate(() => {
      Storage.prototype.setItem = () => {
        throw new DOMException("full", "QuotaExceededError");
      };
    });
    await page.keyboard.press("Enter");
    expect(await page.locator(".compose .mediaError").textContent()).toBe("Не удалось сохранить переписку на устройстве.");
    expect(await page.inputValue(".compose input[type=text]")).toBe("не сохранится");
    expect(await page.locator(".attachment").count()).toBe(1);
    const keys = await page.evaluate(
      () =>
        new Promise<number>((resolve) => {
          const open = indexedDB.open("morvast.demo.pictures", 1);
          open.onsuccess = () => {
            const count = open.result.transaction("pictures").objectStore("pictures").count();
            count.onsuccess = () => resolve(count.result);
          };
        }),
    );
    expect(keys).toBe(0);
  });

  it("rings a persona from the person menu and starts the demo call after two seconds; cancelling stops it", async () => {
    const page = await demoPage();
    await page.click('.directory button:has-text("Макс")', { button: "right" });
    await page.click(".popover button.callContact");
    const ring = page.locator("dialog[open] .ringPanel");
    expect(await ring.locator("h3").textContent()).toBe("Макс");
    await page.click('dialog[open] .ringButtons button:has-text("Отменить")');
    await ring.waitFor({ state: "detached" });
    await page.waitForTimeout(2_300);
    expect(await page.locator("header.roomHeader").count()).toBe(0);

    await page.click('.directory button:has-text("Макс")', { button: "right" });
    await page.click(".popover button.callContact");
    await ring.waitFor();
    await page.locator("header.roomHeader").waitFor({ timeout: 4_000 });
    expect(await ring.count()).toBe(0);
  });

  it("creates a group listed before the built-in ones, with an empty meetups channel, and edits a built-in one", async () => {
    const page = await demoPage({}, "groups");
    await page.click('.directory button:has-text("Создать группу")');
    await page.fill('dialog input[required]', "  Новая  ");
    await page.click('dialog label:has-text("Катя") input');
    await page.click('dialog button[type="submit"]');
    await page.waitForFunction(() => document.querySelector(".directory .threads b")?.textContent === "Новая");
    expect(await page.locator(".thread .topic h2").textContent()).toBe("Новая");
    await page.click('.channelRow button:has-text("Сборы")');
    expect(await page.locator(".history .line").count()).toBe(0);
    await page.click('.directory button:has-text("Ночная смена")');
    await page.click('.topic button[aria-label="Настройки группы"]');
    expect(await page.locator('dialog label:has-text("Аня") input').isDisabled()).toBe(true);
    await page.fill('dialog input[required]', "Ночь");
    await page.click('dialog button[type="submit"]');
    await page.waitForFunction(() => document.querySelector(".thread .topic h2")?.textContent === "Ночь");
    const groups = JSON.parse((await page.evaluate(() => localStorage.getItem("morvast.demo.groups"))) ?? "[]");
    expect(groups.map((g: { title: string }) => g.title)).toEqual(["Ночь", "Новая"]);
    expect(await page.locator(".history .line").count()).toBe(3);
    expect(await page.locator('.directory button:has-text("Ночь") .groupBadge').getAttribute("class")).toBe("groupBadge violet");
    await page.screenshot({ path: join(SHOTS, "demo-groups.png") });
  });
});

// Logs in as the seeded user, whose messaging is enabled unless the test turns it off afterwards.
async function livePage(language = "ru"): Promise<Page> {
  service.store.players[0].joined = true;
  const bridge = `window.morvastDesktop = { endpoint: () => Promise.resolve(${JSON.stringify(service.endpoint)}) };`;
  const page = await newPage({ "intro.v1": WELCOMED, language }, { init: bridge });
  await page.click("button.pilotButton");
  await page.fill(".invite input[required]", "Лера");
  await page.fill('.invite input[type="password"]', lera.code.toLowerCase());
  await page.click('.invite button[type="submit"]');
  await page.locator(".pilot nav").waitFor();
  return page;
}

async function openDirect(page: Page): Promise<void> {
  await page.click(`.pilot ${NAV.messages}`);
  const enable = page.locator(".chatIntro button.gold");
  if (await enable.count().then((n) => n > 0).catch(() => false)) await enable.click();
  await page.locator(".pilot .social").waitFor();
  const existing = page.locator(".pilot .directory .threads button");
  if ((await existing.count()) === 0) {
    await page.click('.pilot .directory button:has-text("Новый диалог")');
    await page.click('dialog .chatPeople button:has-text("Макс")');
    await page.click('dialog button[type="submit"]');
  } else {
    await existing.first().click();
  }
  await page.locator(".pilot .thread .compose").waitFor();
}

function directThread(): number {
  return service.act("/social", lera.code, "direct", { people: [max.id] }).thread as number;
}

describe("live messaging", () => {
  it("logs in with the code upper-cased and the welcome record, and shows the service's refusal of a wrong code", async () => {
    const bridge = `window.morvastDesktop = { endpoint: () => Promise.resolve(${JSON.stringify(service.endpoint)}) };`;
    const page = await newPage({ "intro.v1": WELCOMED }, { init: bridge });
    await page.click("button.pilotButton");
    await page.fill(".invite input[required]", "Лера");
    await page.fill('.invite input[type="password"]', "f".repeat(32));
    await page.click('.invite button[type="submit"]');
    expect(await page.locator('.pilot .toast[role="alert"]').textContent()).toBe(
      "Код неверен или срок приглашения истёк. Для живых комнат нужен файл player.",
    );
    await page.fill('.invite input[type="password"]', lera.code.toLowerCase());
    await page.click('.invite button[type="submit"]');
    await page.locator(".pilot nav").waitFor();
    const logins = service.recorder.bodies("/rooms", "login");
    expect(logins.at(-1)).toEqual({ age: 30, gender: "female", action: "login", code: lera.code, name: "Лера" });
    expect(service.recorder.requests.every((r) => r.method === "POST")).toBe(true);
  });

  it("shows the intro until messaging is enabled, then the directory", async () => {
    const page = await livePage();
    service.store.players[0].joined = false;
    await page.click(`.pilot ${NAV.groups}`);
    await page.locator(".chatIntro button.gold").click();
    await page.locator(".pilot .social").waitFor();
    expect(service.store.players[0].joined).toBe(true);
  });

  it("sends text and a picture, keeps text, picture and nonce after a refused send, and retries with the same nonce", async () => {
    const page = await livePage();
    await openDirect(page);
    await page.setInputFiles('.compose input[type="file"]', { name: "p.png", mimeType: "image/png", buffer: image("-size 64x48 xc:orange", "png") });
    await page.locator(".attachment").waitFor();
    await page.fill(".compose input[type=text]", "с картинкой");
    service.hooks.add({ route: "/social", action: "send", refuse: "quota" });
    await page.keyboard.press("Enter");
    expect(await page.locator(".compose .mediaError").textContent()).toBe("Лимит хранения исчерпан.");
    expect(await page.inputValue(".compose input[type=text]")).toBe("с картинкой");
    expect(await page.locator(".attachment").count()).toBe(1);
    await page.click('.compose button[type="submit"]');
    await page.locator('.history .line.mine:has-text("с картинкой") .sentPicture img').waitFor();
    const sends = service.recorder.bodies("/social", "send").slice(-2);
    expect(sends[0].nonce).toBe(sends[1].nonce);
    expect(typeof sends[0].photo).toBe("string");
    expect((sends[0].photo as string).length).toBeGreaterThan(0);
  });

  it("stores one post when a send is retried after the connection dropped", async () => {
    const page = await livePage();
    await openDirect(page);
    service.hooks.add({ route: "/social", action: "send", drop: true });
    await page.fill(".compose input[type=text]", "один раз");
    await page.keyboard.press("Enter");
    expect(await page.locator(".compose .mediaError").textContent()).toBe("Нет связи с сервером. Повторите попытку.");
    await page.keyboard.press("Enter");
    await page.locator(".compose .mediaError").waitFor({ state: "detached" });
    const thread = service.store.threads.find((t) => t.id === directThread())!;
    expect(thread.posts.filter((p) => p.text === "один раз")).toHaveLength(1);
  });

  it("reports what was read, but not while a dialog is open", async () => {
    const thread = directThread();
    const page = await livePage();
    await page.evaluate(() => document.querySelector<HTMLButtonElement>("button.account")?.click());
    await page.click('.accountOptions button:has-text("Настройки")');
    await page.locator("dialog[open]").waitFor();
    await openDirectBehindDialog(page);
    const post = service.act("/social", max.code, "send", { thread, text: "прочитай меня", nonce: `r-${Date.now()}` });
    expect(post).toEqual({});
    await page.locator('.history .line:has-text("прочитай меня")').waitFor();
    await page.waitForTimeout(1_200);
    expect(service.recorder.bodies("/social", "read")).toHaveLength(0);
    await page.keyboard.press("Escape");
    await page.locator("dialog[open]").waitFor({ state: "detached" });
    await expect.poll(() => service.recorder.bodies("/social", "read").length, { timeout: 5_000 }).toBeGreaterThan(0);
    const last = service.store.threads.find((t) => t.id === thread)!.posts.at(-1)!;
    expect(service.recorder.bodies("/social", "read").flatMap((b) => b.ids as number[])).toContain(last.id);
  });

  it("does not report an unread line that shows only as a sliver at the log's edge", async () => {
    const group = service.act("/social", lera.code, "create", { title: "Длинная", people: [max.id] }).thread as number;
    for (let i = 1; i <= 40; i += 1) service.act("/social", max.code, "send", { thread: group, text: `строка ${i}`, nonce: `sliver-${i}` });
    const page = await livePage();
    await page.click(`.pilot ${NAV.groups}`);
    await page.click('.pilot .directory button:has-text("Длинная")');
    await page.waitForFunction(() => document.querySelectorAll(".pilot .history .line").length === 40);
    await page.waitForTimeout(1_200);
    const posts = service.store.threads.find((t) => t.id === group)!.posts;
    const reported = () => new Set(service.recorder.bodies("/social", "read").flatMap((b) => b.ids as number[]));
    const target = posts.find((p) => !reported().has(p.id))!;
    expect(target).toBeDefined();
    // Leave only a few pixels of the line inside the log's top edge.
    await page.evaluate((id) => {
      const log = document.querySelector<HTMLElement>(".pilot .history")!;
      const line = log.querySelector<HTMLElement>(`.line[data-message-id="${id}"]`)!;
      log.scrollTop += line.getBoundingClientRect().bottom - log.getBoundingClientRect().top - 4;
    }, target.id);
    await page.waitForTimeout(1_500);
    expect(reported().has(target.id)).toBe(false);
    await page.evaluate((id) => {
      const log = document.querySelector<HTMLElement>(".pilot .history")!;
      const line = log.querySelector<HTMLElement>(`.line[data-message-id="${id}"]`)!;
      log.scrollTop += line.getBoundingClientRect().top - log.getBoundingClientRect().top - 40;
    }, target.id);
    await expect.poll(() => reported().has(target.id), { timeout: 5_000 }).toBe(true);
  });

  it("reports a line with a picture only once its picture has loaded", async () => {
    const thread = directThread();
    const page = await livePage();
    await openDirect(page);
    const photo = (await page.evaluate(async () => {
      const canvas = document.createElement("canvas");
      canvas.width = 40;
      canvas.height = 30;
      canvas.getContext("2d")!.fillRect(0, 0, 40, 30);
      return canvas.toDataURL("image/webp", 0.86).split(",")[1];
    })) as string;
    service.hooks.add({ route: "/social", action: "image", delayMs: 2_500, times: 100 });
    service.recorder.clear();
    service.act("/social", max.code, "send", { thread, text: "", photo, nonce: `late-${Date.now()}` });
    const post = service.store.threads.find((t) => t.id === thread)!.posts.at(-1)!;
    await page.locator(`.line[data-message-id="${post.id}"]`).waitFor();
    await page.waitForTimeout(1_500);
    const reported = () => service.recorder.bodies("/social", "read").flatMap((b) => b.ids as number[]);
    expect(reported()).not.toContain(post.id);
    await page.locator(`.line[data-message-id="${post.id}"] .sentPicture img`).waitFor();
    await expect.poll(reported, { timeout: 5_000 }).toContain(post.id);
  });

  it("catches up on a burst of 500 posts with quick polls while the service has more", async () => {
    const thread = directThread();
    const page = await livePage();
    await openDirect(page);
    service.recorder.clear();
    for (let i = 1; i <= 500; i += 1) service.act("/social", max.code, "send", { thread, text: `пачка ${i}`, nonce: `burst-${Date.now()}-${i}` });
    await page.locator('.history .line:has-text("пачка 500")').waitFor({ timeout: 10_000 });
    const polls = service.recorder.requests.filter((r) => r.body?.action === "history" && r.body.since !== undefined);
    expect(polls.length).toBeGreaterThanOrEqual(10);
    const checks = polls.map((r) => (r.body!.checks as unknown[]).length);
    expect(Math.max(...checks)).toBeLessThanOrEqual(100);
  });

  it("drops a directory reply that arrives after a newer one", async () => {
    const page = await livePage();
    await page.click(`.pilot ${NAV.groups}`);
    await page.locator(".pilot .social").waitFor();
    service.hooks.add({ route: "/social", action: "directory", delayMs: 2_500 });
    await page.waitForTimeout(5_200);
    await page.click('.pilot .directory button:has-text("Создать группу")');
    await page.fill('dialog input[required]', "Свежая");
    await page.click('dialog .chatPeople button:has-text("Макс")');
    await page.click('dialog button[type="submit"]');
    await page.locator('.pilot .directory .threads b:text-is("Свежая")').waitFor();
    await page.waitForTimeout(2_000);
    expect(await page.locator('.pilot .directory .threads b:text-is("Свежая")').count()).toBe(1);
  });

  it("shows the first page of history, then reveals held lines and asks the service for older ones", async () => {
    const group = service.act("/social", lera.code, "create", { title: "Архив", people: [max.id] }).thread as number;
    for (let i = 1; i <= 120; i += 1) service.act("/social", max.code, "send", { thread: group, text: `архив ${i}`, nonce: `old-${i}` });
    const page = await livePage();
    await page.click(`.pilot ${NAV.groups}`);
    await page.click('.pilot .directory button:has-text("Архив")');
    const lines = page.locator(".pilot .history .line");
    await page.waitForFunction(() => document.querySelectorAll(".pilot .history .line").length === 50);
    expect(await lines.first().locator("p").textContent()).toContain("архив 71");
    service.recorder.clear();
    await page.click(".pilot .history .previous");
    await page.waitForFunction(() => document.querySelectorAll(".pilot .history .line").length === 100);
    expect(service.recorder.bodies("/social", "history").some((b) => typeof b.before === "number")).toBe(true);
    await page.click(".pilot .history .previous");
    await page.waitForFunction(() => document.querySelectorAll(".pilot .history .line").length === 120);
    await page.locator(".pilot .history .previous").waitFor({ state: "detached" });
    expect(await lines.first().locator("p").textContent()).toContain("архив 1");
  });

  it("ticks own posts read by the other side, and drops posts older than the service's cutoff", async () => {
    const thread = directThread();
    const page = await livePage();
    await openDirect(page);
    await page.fill(".compose input[type=text]", "видно ли?");
    await page.keyboard.press("Enter");
    const receipt = page.locator('.history .line.mine:has-text("видно ли?") .receipt');
    await receipt.waitFor();
    expect(await receipt.getAttribute("aria-label")).toBe("Не прочитано");
    const mine = service.store.threads.find((t) => t.id === thread)!.posts.at(-1)!;
    service.act("/social", max.code, "read", { thread, ids: [mine.id] });
    await expect.poll(() => receipt.getAttribute("aria-label"), { timeout: 5_000 }).toBe("Прочитано");
    service.store.cutoff = service.store.now() + 1;
    try {
      await page.locator(".history .line").first().waitFor({ state: "detached", timeout: 5_000 });
      expect(await page.locator(".emptyThread").textContent()).toBe("Начните переписку");
    } finally {
      service.store.cutoff = undefined;
    }
  });

  it("raises the unread badge of another thread within the directory's refresh", async () => {
    const page = await livePage();
    await page.click(`.pilot ${NAV.groups}`);
    await page.locator(".pilot .social").waitFor();
    const group = service.act("/social", lera.code, "create", { title: "Соседи", people: [max.id] }).thread as number;
    await page.locator('.pilot .directory .threads b:text-is("Соседи")').waitFor({ timeout: 6_000 });
    service.act("/social", max.code, "send", { thread: group, text: "эй", nonce: "badge" });
    const badge = page.locator('.pilot .directory .threads button:has-text("Соседи") .unreadCount');
    await badge.waitFor({ timeout: 6_000 });
    expect(await badge.textContent()).toBe("1");
  });

  it.each(["ru", "en"])("shows a received disallowed link as blocked (%s)", async (language) => {
    const thread = directThread();
    const page = await livePage(language);
    await openDirect(page);
    service.act("/social", max.code, "send", { thread, text: "забери подарок http://steam-gift.example/x", nonce: `gift-${language}` });
    const blocked = language === "en" ? "Link blocked" : "Ссылка заблокирована";
    await page.locator(`.history .line:not(.mine) p:has-text("${blocked}")`).last().waitFor();
    await page.screenshot({ path: join(SHOTS, `live-thread-${language}.png`) });
  });
});

async function openDirectBehindDialog(page: Page): Promise<void> {
  await page.evaluate(() => document.querySelectorAll<HTMLButtonElement>(".pilot nav button")[2]?.click());
  await page.locator(".pilot .social .threads button").first().waitFor();
  await page.evaluate(() => document.querySelector<HTMLButtonElement>(".pilot .social .threads button")?.click());
  await page.locator(".pilot .thread .history").waitFor();
}
