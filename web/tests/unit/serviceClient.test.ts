import { createServer, type IncomingMessage, type Server, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { writePreference } from "../../src/main/preferences";
import { supportEmail } from "../../src/main/platform/deploymentSettings";
import {
  liveLogin,
  roomsBody,
  roomsRequest,
  socialBody,
  socialRequest,
  type ServiceAccess,
} from "../../src/main/service/serviceClient";
import { errorText, PageError, ServiceError } from "../../src/main/service/serviceErrors";

type Handler = (request: IncomingMessage, body: string, response: ServerResponse) => void;

let server: Server;
let endpoint = "";
let handler: Handler;
const received: { url: string; method: string; headers: IncomingMessage["headers"]; body: string }[] = [];

beforeAll(async () => {
  server = createServer((request, response) => {
    let body = "";
    request.on("data", (chunk: Buffer) => (body += chunk.toString()));
    request.on("end", () => {
      received.push({ url: request.url ?? "", method: request.method ?? "", headers: request.headers, body });
      handler(request, body, response);
    });
  });
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  endpoint = `http://127.0.0.1:${(server.address() as AddressInfo).port}/0123456789abcdef0123456789abcdef`;
});
afterAll(() => {
  server.closeAllConnections();
  return new Promise<void>((done) => server.close(() => done()));
});

function reply(status: number, text: string): Handler {
  return (_, __, response) => response.writeHead(status, { "content-type": "application/json" }).end(text);
}

beforeEach(() => {
  localStorage.clear();
  writePreference("language", "ru");
  received.length = 0;
  handler = reply(200, "{}");
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
  writePreference("language", "ru");
});

const access = (): ServiceAccess => ({ endpoint, code: "ABCDEF0123456789ABCDEF0123456789", name: "Лера" });

describe("envelopes", () => {
  it.each([
    ["login with a valid welcome record", "login", '{"age":24,"gender":"female"}', { age: 24, gender: "female" }],
    ["join with a valid welcome record", "join", '{"age":99,"gender":"private"}', { age: 99, gender: "private" }],
    ["state never carries the record", "state", '{"age":24,"gender":"female"}', {}],
    ["an age of 17 counts as no record", "login", '{"age":17,"gender":"female"}', {}],
    ["a gender outside the four counts as no record", "create", '{"age":30,"gender":"robot"}', {}],
    ["an unreadable record", "login", "{", {}],
  ])("rooms: %s", (_, action, stored, welcome) => {
    localStorage.setItem("morvast.intro.v1", stored);
    const body = JSON.parse(roomsBody(access(), action, {}));
    expect(body).toEqual({ ...welcome, action, code: access().code, name: "Лера" });
  });

  it("rooms: caller fields never replace the envelope, and undefined fields are left out", () => {
    localStorage.setItem("morvast.intro.v1", '{"age":24,"gender":"female"}');
    const fields = { action: "x", code: "y", name: "z", key: "k", uid: "u", age: 50, text: "hi", game: undefined };
    const body = JSON.parse(roomsBody(access(), "join", fields, { key: "room-1", uid: "7", token: "secret" }));
    expect(body).toEqual({ age: 50, gender: "female", text: "hi", action: "join", code: access().code, name: "Лера", key: "room-1", uid: "7" });
    expect(Object.hasOwn(body, "token")).toBe(false);
  });

  it("social: code and action win; no name, grant or welcome record", () => {
    localStorage.setItem("morvast.intro.v1", '{"age":24,"gender":"female"}');
    const body = JSON.parse(socialBody(access(), "send", { code: "mine", action: "other", thread: 4, text: "hi" }));
    expect(body).toEqual({ thread: 4, text: "hi", code: access().code, action: "send" });
  });
});

describe("requests on the wire", () => {
  it.each([
    ["leave", true],
    ["hangup", true],
    ["state", false],
    ["login", false],
  ])("rooms %s: POST to /rooms, no headers, no-store, keep-alive %s, no redirects", async (action, keepalive) => {
    const spy = vi.spyOn(globalThis, "fetch");
    await roomsRequest(access(), action);
    const [url, init] = spy.mock.calls[0];
    expect(url).toBe(`${endpoint}/rooms`);
    expect(init).toMatchObject({ method: "POST", cache: "no-store", keepalive, redirect: "error" });
    expect(init?.headers).toBeUndefined();
    expect(received[0].headers["content-type"]).toMatch(/^text\/plain/);
    expect(JSON.parse(received[0].body).action).toBe(action);
  });

  it("social: POST to /social without keep-alive", async () => {
    const spy = vi.spyOn(globalThis, "fetch");
    await socialRequest(access(), "enable");
    expect(spy.mock.calls[0][0]).toBe(`${endpoint}/social`);
    expect(spy.mock.calls[0][1]).toMatchObject({ method: "POST", keepalive: false, cache: "no-store" });
  });

  it("login asks for the first page only for the table view and reads rooms and total by type", async () => {
    vi.spyOn(globalThis, "fetch");
    (globalThis as { morvastDesktop?: unknown }).morvastDesktop = { endpoint: () => Promise.resolve(endpoint) };
    try {
      handler = reply(200, JSON.stringify({ rooms: [{ key: "a" }, "bad", null, { key: "b" }], total: "12" }));
      const first = await liveLogin(access().code, "Лера", true);
      expect(JSON.parse(received[0].body).page).toBe(0);
      expect(first.access).toEqual(access());
      expect(first.rooms).toEqual([{ key: "a" }, { key: "b" }]);
      expect(first.total).toBeUndefined();
      handler = reply(200, JSON.stringify({ rooms: [], total: 3 }));
      const plain = await liveLogin(access().code, "Лера");
      expect(Object.hasOwn(JSON.parse(received[1].body), "page")).toBe(false);
      expect(plain.total).toBe(3);
    } finally {
      delete (globalThis as { morvastDesktop?: unknown }).morvastDesktop;
    }
  });
});

describe("refusals and bad replies", () => {
  it.each([
    ["ru", "Место уже заняли."],
    ["en", "Someone else took that spot."],
  ])("a 403 {error: full} on /rooms is a ServiceError with its message (%s)", async (language, message) => {
    writePreference("language", language);
    handler = reply(403, '{"error":"full"}');
    const error = await roomsRequest(access(), "join", { key: "r" }).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ServiceError);
    expect((error as ServiceError).reason).toBe("full");
    expect((error as ServiceError).name).toBe("Error");
    expect(errorText(error)).toBe(message);
  });

  it("the blocked text names the support address", async () => {
    handler = reply(403, '{"error":"blocked"}');
    const error = await roomsRequest(access(), "login").catch((e: unknown) => e);
    expect(errorText(error)).toBe(`Доступ закрыт. Для обжалования напишите на ${supportEmail}.`);
  });

  it.each([
    ["no error field", "{}"],
    ["an error that is not text", '{"error":7}'],
    ["an unknown code", '{"error":"nope"}'],
    ["a null body", "null"],
    ["an inherited name as code", '{"error":"toString"}'],
  ])("a rooms refusal with %s has no known reason and the generic message", async (_, text) => {
    handler = reply(500, text);
    const error = await roomsRequest(access(), "state").catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ServiceError);
    expect(errorText(error)).toBe("Нет связи с сервером. Повторите попытку.");
  });

  it.each([
    ["quota", "Лимит хранения исчерпан."],
    ["invite", "Код неверен или срок приглашения истёк."],
    ["gone", "Нет связи с сервером. Повторите попытку."],
  ])("a social refusal %s shows the social table's text", async (code, message) => {
    handler = reply(403, JSON.stringify({ error: code }));
    const error = await socialRequest(access(), "send", { thread: 1 }).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(PageError);
    expect(error).not.toBeInstanceOf(ServiceError);
    expect(errorText(error)).toBe(message);
  });

  it.each([
    ["a 200 body that is not JSON", "directory", reply(200, "<html>")],
    ["a 200 null where fields are read", "directory", reply(200, "null")],
    ["a 200 array where fields are read", "history", reply(200, "[1,2]")],
    ["a redirect", "directory", (_: IncomingMessage, __: string, response: ServerResponse) => response.writeHead(302, { location: "http://127.0.0.1:1/x" }).end()],
  ])("%s fails and shows the generic message", async (_, action, serve) => {
    handler = serve;
    const error = await socialRequest(access(), action).catch((e: unknown) => e);
    expect(error).toBeDefined();
    expect(error).not.toBeInstanceOf(PageError);
    expect(errorText(error)).toBe("Нет связи с сервером. Повторите попытку.");
  });

  it.each([
    ["social send", () => socialRequest(access(), "send", { thread: 1, text: "x" })],
    ["social read", () => socialRequest(access(), "read", { thread: 1, ids: [1] })],
    ["rooms leave", () => roomsRequest(access(), "leave")],
  ])("%s reads no fields and accepts a null reply", async (_, call) => {
    handler = reply(200, "null");
    await expect(call()).resolves.toEqual({});
  });

  it("a reply that stalls after its head fails at the time limit", { timeout: 15_000 }, async () => {
    handler = (_, __, response) => {
      response.writeHead(200, { "content-type": "application/json" });
      response.write('{"room":');
    };
    const started = Date.now();
    const error = await roomsRequest(access(), "state").catch((e: unknown) => e);
    const waited = Date.now() - started;
    expect(waited).toBeGreaterThanOrEqual(7_400);
    expect((error as Error).name).toBe("AbortError");
    expect(errorText(error)).toBe("Нет связи с сервером. Повторите попытку.");
  });

  it("a developer text of the bridge is never shown", () => {
    expect(errorText(new Error("No host bridge for voice_endpoint"))).toBe("Нет связи с сервером. Повторите попытку.");
    expect(errorText("Invalid window")).toBe("Нет связи с сервером. Повторите попытку.");
    expect(errorText(new PageError("Выберите PNG, JPEG или WebP до 12 МБ."))).toBe("Выберите PNG, JPEG или WebP до 12 МБ.");
  });
});
