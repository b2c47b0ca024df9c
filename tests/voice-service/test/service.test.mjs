import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { request as httpsRequest } from "node:https";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { issueCertificate } from "../src/certificate.mjs";
import { startVoiceService } from "../src/service.mjs";
import { seededPlayers } from "../src/store.mjs";
import { webpSize } from "../src/webp.mjs";

const [lera, max, ilya, blocked] = seededPlayers;

// A VP8L header of the given size: enough for the service's size check.
function webpText(width, height) {
  const bytes = Buffer.alloc(30);
  bytes.write("RIFF", 0, "latin1");
  bytes.writeUInt32LE(22, 4);
  bytes.write("WEBPVP8L", 8, "latin1");
  bytes.writeUInt32LE(9, 16);
  bytes[20] = 0x2f;
  bytes.writeUInt32LE(((width - 1) & 0x3fff) | (((height - 1) & 0x3fff) << 14), 21);
  return bytes.toString("base64");
}

let service;
async function post(route, body, path = service.endpoint + route) {
  const response = await fetch(path, { method: "POST", body: JSON.stringify(body) });
  const text = await response.text();
  let json;
  try {
    json = JSON.parse(text);
  } catch {
    json = text;
  }
  return { status: response.status, json, headers: response.headers };
}
const social = (player, action, fields = {}) => post("/social", { ...fields, action, code: player.code.toLowerCase() });
const rooms = (player, action, fields = {}) => post("/rooms", { age: 30, gender: "other", ...fields, action, code: player.code, name: player.name });

before(async () => {
  service = await startVoiceService();
});
after(() => service.close());
beforeEach(() => {
  service.recorder.clear();
  service.hooks.clear();
});

describe("plain mode in place of the proxy", () => {
  it("answers JSON with the open origin and a closed connection under the token path", async () => {
    const { status, json, headers } = await rooms(lera, "login");
    assert.equal(status, 200);
    assert.deepEqual(json, { rooms: [], total: 0 });
    assert.equal(headers.get("access-control-allow-origin"), "*");
    assert.equal(headers.get("connection"), "close");
    assert.deepEqual(service.recorder.violations(), []);
  });

  it("records a preflight and a path without the token as failures", async () => {
    await fetch(service.endpoint + "/rooms", { method: "OPTIONS" });
    const bare = new URL(service.endpoint);
    const { status } = await post("/rooms", { action: "login" }, `${bare.origin}/rooms`);
    assert.equal(status, 404);
    assert.equal(service.recorder.violations().length, 1);
    assert.match(service.recorder.violations()[0], /^OPTIONS /);
  });
});

describe("/rooms", () => {
  for (const [name, player, fields, code] of [
    ["an unknown code", { code: "F".repeat(32), name: "x" }, {}, "invite"],
    ["a blocked player", blocked, {}, "blocked"],
    ["a login without age and gender", lera, { age: undefined, gender: undefined }, "age"],
    ["an age of 17", lera, { age: 17 }, "age"],
  ]) {
    it(`refuses ${name} with ${code}`, async () => {
      const { status, json } = await rooms(player, "login", fields);
      assert.equal(status, 403);
      assert.deepEqual(json, { error: code });
    });
  }

  it("compares codes in upper case and lists the settable calls", async () => {
    service.store.calls = { 4: { names: ["Макс"], open: false, guests: 0 } };
    const { json } = await post("/rooms", { action: "list", code: lera.code.toLowerCase(), name: "Лера" });
    assert.deepEqual(json, { rooms: [], total: 0, page: 0, calls: { 4: { names: ["Макс"], open: false, guests: 0 } } });
    service.store.calls = {};
  });

  it("keeps contact feedback", async () => {
    const { status } = await rooms(lera, "contactFeedback", { person: max.id, kind: "rate", stars: 5 });
    assert.equal(status, 200);
    assert.equal(service.store.feedback.at(-1).stars, 5);
  });
});

describe("/social", () => {
  let thread;

  before(async () => {
    await social(lera, "enable");
    ({ json: { thread } } = await social(lera, "direct", { people: [max.id] }));
  });

  it("lists joined people and own threads; a player who has not enabled sees nobody", async () => {
    const { json } = await social(lera, "directory");
    assert.equal(json.joined, true);
    assert.deepEqual(json.people, [{ id: max.id, name: max.name }]);
    assert.equal(json.threads[0].title, "Макс");
    assert.deepEqual(json.threads[0].names, ["Макс"]);
    const other = await social(ilya, "directory");
    assert.deepEqual(other.json, { people: [], joined: false, threads: [] });
  });

  it("gives the same direct thread again", async () => {
    assert.equal((await social(lera, "direct", { people: [max.id] })).json.thread, thread);
  });

  it("stores one post per sender and nonce", async () => {
    await social(lera, "send", { thread, text: "раз", nonce: "n-1" });
    await social(lera, "send", { thread, text: "раз", nonce: "n-1" });
    const { json } = await social(max, "history", { thread });
    assert.equal(json.posts.filter((p) => p.text === "раз").length, 1);
  });

  it("pages by 50 with more, newer ones after since, older ones before", async () => {
    const { json: group } = await social(lera, "create", { title: "  Пати  ", people: [max.id] });
    for (let i = 1; i <= 120; i += 1) service.act("/social", max.code, "send", { thread: group.thread, text: `${i}`, nonce: `b${i}` });
    const latest = (await social(lera, "history", { thread: group.thread })).json;
    assert.equal(latest.posts.length, 50);
    assert.equal(latest.posts.at(-1).text, "120");
    assert.equal(latest.more, true);
    const older = (await social(lera, "history", { thread: group.thread, before: latest.posts[0].id })).json;
    assert.deepEqual([older.posts[0].text, older.posts.at(-1).text, older.more], ["21", "70", true]);
    const newer = (await social(lera, "history", { thread: group.thread, since: older.posts[0].id })).json;
    assert.deepEqual([newer.posts[0].text, newer.posts.length, newer.more], ["22", 50, true]);
    const ids = newer.posts.map((p) => p.id);
    assert.ok(ids.every((id, i) => i === 0 || id > ids[i - 1]), "ids rise");
  });

  it("reports own posts read by the other side through checks, and unread counts drop after read", async () => {
    await social(lera, "send", { thread, text: "прочитай", nonce: "n-read" });
    const mine = (await social(lera, "history", { thread })).json.posts.at(-1);
    assert.deepEqual((await social(lera, "history", { thread, since: mine.id, checks: [mine.id] })).json.seen, []);
    const before = (await social(max, "directory")).json.threads.find((t) => t.id === thread).unread;
    assert.ok(before >= 1);
    await social(max, "read", { thread, ids: [mine.id] });
    assert.equal((await social(max, "directory")).json.threads.find((t) => t.id === thread).unread, before - 1);
    assert.deepEqual((await social(lera, "history", { thread, since: mine.id, checks: [mine.id] })).json.seen, [mine.id]);
  });

  it("drops posts at or before the cutoff and says so", async () => {
    service.store.cutoff = service.store.now() + 10;
    const { json } = await social(lera, "history", { thread });
    assert.deepEqual([json.posts, json.cutoff], [[], service.store.cutoff]);
    service.store.cutoff = undefined;
    assert.equal("cutoff" in (await social(lera, "history", { thread })).json, false);
  });

  for (const [name, fields, code] of [
    ["a text over 1,000 characters", { text: "я".repeat(1001), nonce: "x1" }, "invalid"],
    ["no text and no picture", { text: "  ", nonce: "x2" }, "invalid"],
    ["a picture that is no WebP", { text: "", photo: Buffer.from("GIF89a......................").toString("base64"), nonce: "x3" }, "photo"],
    ["a picture over 1,600 px", { text: "", photo: webpText(1601, 10), nonce: "x4" }, "photo"],
    ["no nonce", { text: "hi" }, "invalid"],
  ]) {
    it(`refuses a send with ${name}`, async () => {
      assert.deepEqual((await social(lera, "send", { thread, ...fields })).json, { error: code });
    });
  }

  it("keeps a picture within the limits and hands it out by post id", async () => {
    const photo = webpText(1600, 900);
    await social(lera, "send", { thread, text: "", photo, nonce: "pic" });
    const post = (await social(max, "history", { thread })).json.posts.at(-1);
    assert.notEqual(post.photo, "");
    assert.deepEqual(webpSize(Buffer.from((await social(max, "image", { thread, id: post.id })).json.photo, "base64")), { width: 1600, height: 900 });
  });

  it("refuses a send over the quota", async () => {
    service.store.quota = service.store.postsBy(lera.id);
    assert.deepEqual((await social(lera, "send", { thread, text: "ещё", nonce: "q" })).json, { error: "quota" });
    service.store.quota = Infinity;
  });

  it("keeps non-members out, and lets only the owner and admins manage", async () => {
    await social(ilya, "enable");
    assert.deepEqual((await social(ilya, "history", { thread })).json, { error: "membership" });
    const { json } = await social(lera, "create", { title: "Сквад", people: [max.id] });
    const group = json.thread;
    assert.deepEqual((await social(max, "rename", { thread: group, title: "Моё" })).json, { error: "owner" });
    assert.deepEqual((await social(max, "admin", { thread: group, person: max.id, enabled: true })).json, { error: "owner" });
    await social(lera, "admin", { thread: group, person: max.id, enabled: true });
    assert.deepEqual((await social(max, "rename", { thread: group, title: "Моё" })).json, {});
    assert.deepEqual((await social(max, "add", { thread: group, people: [ilya.id] })).json, { thread: group });
    assert.deepEqual((await social(max, "admin", { thread: group, person: ilya.id, enabled: true })).json, { error: "owner" });
    const record = (await social(lera, "directory")).json.threads.find((t) => t.id === group);
    assert.equal(record.title, "Моё");
    assert.deepEqual(record.roster.map((r) => [r.name, r.owner, r.admin]), [["Лера", true, false], ["Макс", false, true], ["Илья", false, false]]);
  });

  for (const [name, fields] of [
    ["no title", { title: " ", people: [max.id] }],
    ["a title over 36 characters", { title: "т".repeat(37), people: [max.id] }],
    ["nobody", { title: "x", people: [] }],
    ["a player who has not enabled", { title: "x", people: [blocked.id] }],
  ]) {
    it(`refuses a group with ${name}`, async () => {
      assert.deepEqual((await social(lera, "create", fields)).json, { error: "invalid" });
    });
  }

  it("changes a group photo within 384 px and bumps its version; removing clears it", async () => {
    const group = (await social(lera, "create", { title: "Фото", people: [max.id] })).json.thread;
    assert.deepEqual((await social(lera, "avatar", { thread: group, photo: webpText(385, 385) })).json, { error: "photo" });
    await social(lera, "avatar", { thread: group, photo: webpText(384, 384) });
    const version = (await social(lera, "directory")).json.threads.find((t) => t.id === group).version;
    assert.notEqual(version, "");
    assert.equal((await social(max, "image", { thread: group })).json.photo, webpText(384, 384));
    await social(lera, "avatar", { thread: group, photo: "" });
    await social(lera, "avatar", { thread: group, photo: webpText(10, 10) });
    assert.notEqual((await social(lera, "directory")).json.threads.find((t) => t.id === group).version, version);
  });
});

describe("hooks", () => {
  let thread;
  before(async () => {
    await social(lera, "enable");
    thread = (await social(lera, "direct", { people: [max.id] })).json.thread;
  });

  it("answers not-JSON, then null, then normally", async () => {
    service.hooks.add({ route: "/social", action: "directory", answer: "not-json" });
    service.hooks.add({ route: "/social", action: "directory", answer: "null" });
    assert.equal((await social(lera, "directory")).json, "<html>busy</html>");
    assert.equal((await social(lera, "directory")).json, null);
    assert.equal((await social(lera, "directory")).json.joined, true);
  });

  it("refuses an action once", async () => {
    service.hooks.add({ route: "/social", action: "send", refuse: "quota" });
    assert.deepEqual((await social(lera, "send", { thread, text: "a", nonce: "h1" })).json, { error: "quota" });
    assert.deepEqual((await social(lera, "send", { thread, text: "a", nonce: "h1" })).json, {});
  });

  it("drops the connection after storing", async () => {
    service.hooks.add({ route: "/social", action: "send", drop: true });
    await assert.rejects(social(lera, "send", { thread, text: "dropped", nonce: "h2" }));
    const posts = (await social(lera, "history", { thread })).json.posts;
    assert.equal(posts.filter((p) => p.text === "dropped").length, 1);
  });

  it("delays an answer", async () => {
    service.hooks.add({ route: "/social", action: "directory", delayMs: 300 });
    const started = Date.now();
    await social(lera, "directory");
    assert.ok(Date.now() - started >= 290);
  });

  it("stalls after the head", async () => {
    service.hooks.add({ route: "/social", action: "directory", stall: true });
    const response = await fetch(service.endpoint + "/social", { method: "POST", body: JSON.stringify({ action: "directory", code: lera.code }) });
    assert.equal(response.status, 200);
    const read = response.text();
    const outcome = await Promise.race([read.then(() => "ended"), new Promise((done) => setTimeout(() => done("stalled"), 300))]);
    assert.equal(outcome, "stalled");
    read.catch(() => {});
  });
});

describe("TLS mode as the voice host", () => {
  let folder;
  let tlsService;
  let caCert;

  before(async () => {
    folder = mkdtempSync(join(tmpdir(), "voice-ca-"));
    const caKey = join(folder, "ca.key");
    caCert = join(folder, "ca.pem");
    execFileSync("openssl", ["ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", caKey]);
    execFileSync("openssl", ["req", "-x509", "-new", "-key", caKey, "-subj", "/CN=Test authority", "-days", "2", "-sha256", "-out", caCert]);
    tlsService = await startVoiceService({ tls: issueCertificate({ caCert, caKey }) });
  });
  after(async () => {
    await tlsService.close();
    rmSync(folder, { recursive: true, force: true });
  });

  function tlsPost(path, body) {
    return new Promise((resolve, reject) => {
      const request = httpsRequest(
        { host: "127.0.0.1", port: tlsService.port, path, method: "POST", ca: readFileSync(caCert), servername: "" },
        (response) => {
          let text = "";
          response.on("data", (chunk) => (text += chunk));
          response.on("end", () => resolve({ status: response.statusCode, text }));
        },
      );
      request.on("error", reject);
      request.end(JSON.stringify(body));
    });
  }

  it("serves the routes with a certificate for 127.0.0.1 from the authority", async () => {
    const { status, text } = await tlsPost("/rooms", { action: "login", code: lera.code, name: "Лера", age: 20, gender: "male" });
    assert.equal(status, 200);
    assert.deepEqual(JSON.parse(text), { rooms: [], total: 0 });
    assert.deepEqual(tlsService.recorder.violations(), []);
  });

  it("records a path that still holds the proxy token", async () => {
    const { status } = await tlsPost("/0123456789abcdef0123456789abcdef/rooms", { action: "login" });
    assert.equal(status, 404);
    assert.deepEqual(tlsService.recorder.violations(), ["POST /0123456789abcdef0123456789abcdef/rooms"]);
  });
});
