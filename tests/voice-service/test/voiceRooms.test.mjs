import { after, before, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { startVoiceService } from "../src/service.mjs";
import { seededPlayers } from "../src/store.mjs";
import { blockedPairCode, expiredPairCode, pairCodes } from "../src/routes/ticket.mjs";
import { routeClient } from "../testing/routeClient.mjs";

const [lera, max, ilya, blocked] = seededPlayers;
const form = { title: "Вечер", description: "", purposes: ["teammate"], tags: [570], capacity: 3 };

let service;
let post, rooms;

async function created(player = lera, fields = form) {
  const { status, json } = await rooms(player, "create", fields);
  assert.equal(status, 200, JSON.stringify(json));
  return json;
}

before(async () => {
  service = await startVoiceService();
  ({ post, rooms } = routeClient(service));
});
after(() => service.close());
beforeEach(() => {
  for (const room of [...service.store.liveRooms.values()]) service.store.liveRooms.delete(room.key);
  service.hooks.clear();
});

describe("live rooms", () => {
  it("a created room admits its creator with a media token for that room and seat", async () => {
    const grant = await created();
    assert.deepEqual(Object.keys(grant).sort(), ["key", "token", "uid"]);
    assert.deepEqual(service.tokens.resolve(grant.token), { room: grant.key, identity: grant.uid, name: lera.name, metadata: "" });
    const { json } = await rooms(lera, "ready", {}, grant);
    assert.equal(json.room.key, grant.key);
    assert.deepEqual(json.room.players.map((p) => [p.id, p.name]), [[grant.uid, lera.name]]);
    assert.equal(json.room.canManage, true);
    assert.equal(json.room.creator, grant.uid);
  });

  it("the tokens of two seats differ and are random", async () => {
    const first = await created();
    const second = await rooms(max, "join", { key: first.key });
    assert.notEqual(second.json.token, first.token);
    assert.match(second.json.token, /^[A-Za-z0-9_-]{24,}$/);
  });

  const refusals = [
    { name: "a player already seated is busy", arrange: async (grant) => rooms(lera, "join", { key: grant.key }), status: 403, error: "busy" },
    { name: "a taken name", arrange: async (grant) => post("/rooms", { age: 30, gender: "other", action: "join", code: max.code, name: lera.name.toUpperCase(), key: grant.key }), status: 403, error: "name" },
    { name: "an unknown room is closed", arrange: async () => rooms(max, "join", { key: "nope" }), status: 403, error: "closed" },
    { name: "an unknown code", arrange: async (grant) => post("/rooms", { age: 30, gender: "other", action: "join", code: "F".repeat(32), name: "X", key: grant.key }), status: 403, error: "invite" },
    { name: "a blocked player", arrange: async (grant) => rooms(blocked, "join", { key: grant.key }), status: 403, error: "blocked" },
    { name: "no welcome record", arrange: async (grant) => post("/rooms", { action: "join", code: max.code, name: max.name, key: grant.key }), status: 403, error: "age" },
    { name: "a bad form", arrange: async () => rooms(max, "create", { ...form, capacity: 9 }), status: 400, error: "invalid" },
  ];
  for (const { name, arrange, status, error } of refusals) {
    it(`refuses ${name}`, async () => {
      const grant = await created();
      const reply = await arrange(grant);
      assert.equal(reply.status, status);
      assert.deepEqual(reply.json, { error });
      assert.equal(reply.headers.get("access-control-allow-origin"), "*");
    });
  }

  it("a full room refuses the next seat", async () => {
    const grant = await created(lera, { ...form, capacity: 2 });
    assert.equal((await rooms(max, "join", { key: grant.key })).status, 200);
    assert.deepEqual((await rooms(ilya, "join", { key: grant.key })).json, { error: "full" });
  });

  it("leaving gives the seat back: the token is revoked, the owner passes on, the last one closes the room", async () => {
    const own = await created();
    const other = (await rooms(max, "join", { key: own.key })).json;
    assert.deepEqual((await rooms(lera, "leave", {}, own)).json, {});
    assert.equal(service.tokens.resolve(own.token), undefined);
    assert.deepEqual((await rooms(lera, "state", {}, own)).json, { error: "gone" });
    const { json } = await rooms(max, "state", {}, other);
    assert.equal(json.room.owner, other.uid);
    assert.equal(json.room.creator, null);
    // The seat is free again: the same player may join at once.
    assert.equal((await rooms(lera, "join", { key: own.key })).status, 200);
    await rooms(lera, "leave", {}, (await rooms(lera, "state", {}, own)).json);
    await rooms(max, "leave", {}, other);
  });

  it("the last leave removes the room", async () => {
    const own = await created();
    await rooms(lera, "leave", {}, own);
    assert.equal(service.store.liveRooms.has(own.key), false);
  });

  it("only the owner publishes and opens or closes recruiting", async () => {
    const own = await created();
    const other = (await rooms(max, "join", { key: own.key })).json;
    assert.deepEqual((await rooms(max, "access", { open: false }, other)).json, { error: "owner" });
    assert.deepEqual((await rooms(max, "publish", form, other)).json, { error: "owner" });
    const closed = await rooms(lera, "access", { open: false }, own);
    assert.equal(closed.json.room.open, false);
    const published = await rooms(lera, "publish", { ...form, title: "Новый", capacity: 4 }, own);
    assert.equal(published.json.room.title, "Новый");
    assert.equal(published.json.room.open, true);
    assert.equal((await rooms(max, "state", {}, other)).json.room.canManage, false);
  });

  it("say, rate and report answer with the room; a rating lands on its target", async () => {
    const own = await created();
    const other = (await rooms(max, "join", { key: own.key })).json;
    const said = await rooms(lera, "say", { text: "👋" }, own);
    assert.deepEqual(said.json.room.messages.map((m) => [m.name, m.text]), [[lera.name, "👋"]]);
    const rated = await rooms(lera, "rate", { stars: 4, target: other.uid }, own);
    assert.deepEqual(rated.json.room.players.find((p) => p.id === other.uid), { id: other.uid, name: max.name, rating: 4, reviews: 1 });
    assert.deepEqual((await rooms(lera, "rate", { stars: 4, target: own.uid }, own)).json, { error: "invalid" });
    const reported = await rooms(lera, "report", { tags: ["spam"], note: "", target: other.uid }, own);
    assert.equal(reported.status, 200);
    assert.equal(reported.json.room.key, own.key);
  });

  it("list returns open rooms without the excluded one, and group channels in calls", async () => {
    const listed = await created();
    const thread = service.store.addThread({ group: true, title: "Отряд", participants: [max.id, ilya.id], owner: max.id });
    const channel = (await rooms(max, "create", { group: thread.id })).json;
    assert.equal((await rooms(ilya, "create", { group: thread.id })).status, 200, "a second member joins the same channel");
    assert.deepEqual((await rooms(lera, "create", { group: thread.id })).json, { error: "invalid" });
    const all = (await rooms(lera, "list", { calls: true })).json;
    assert.deepEqual(all.rooms.map((room) => room.key), [listed.key]);
    assert.deepEqual(all.calls[String(thread.id)], { names: [max.name, ilya.name], open: false, guests: 0 });
    assert.equal((await rooms(max, "state", {}, channel)).json.room.group, thread.id);
    assert.deepEqual((await rooms(lera, "list", { exclude: listed.key })).json.rooms, []);
  });
});

describe("pair tickets", () => {
  const ticket = (code, fields = {}) => post("/ticket", { code, name: "Лера", age: 30, gender: "female", ...fields });

  it("the two codes of a pair admit host and guest to one media room", async () => {
    const [host, guest] = pairCodes;
    const a = await ticket(host.code.toLowerCase());
    const b = await ticket(guest.code);
    assert.equal(a.status, 200);
    assert.deepEqual(a.json.own, { rating: null, reviews: 0 });
    const [ga, gb] = [service.tokens.resolve(a.json.token), service.tokens.resolve(b.json.token)];
    assert.equal(ga.room, gb.room);
    assert.deepEqual([ga.identity, gb.identity], ["host", "guest"]);
    assert.notEqual(service.tokens.resolve((await ticket(pairCodes[2].code)).json.token).room, ga.room);
  });

  for (const { name, code, error } of [
    { name: "an expired code", code: expiredPairCode, error: "invite" },
    { name: "a blocked code", code: blockedPairCode, error: "blocked" },
    { name: "an unknown code", code: "0".repeat(32), error: "invite" },
  ]) {
    it(`refuses ${name}`, async () => {
      const reply = await ticket(code);
      assert.equal(reply.status, 403);
      assert.deepEqual(reply.json, { error });
    });
  }

  it("feedback answers with the pair: a host's stars become the guest's rating", async () => {
    const [, , host, guest] = pairCodes;
    const rated = await post("/ticket", { action: "rate", stars: 5, code: host.code });
    assert.deepEqual(rated.json, { own: { rating: null, reviews: 0 }, peer: { rating: 5, reviews: 1 } });
    const seen = await post("/ticket", { action: "report", tags: ["spam"], note: "", code: guest.code });
    assert.deepEqual(seen.json.own, { rating: 5, reviews: 1 });
    assert.deepEqual((await post("/ticket", { action: "rate", stars: 9, code: host.code })).json, { error: "invalid" });
  });
});

describe("the media side mounted on the service", () => {
  const validate = async (token, v1 = true) => {
    const url = `${service.endpoint}/rtc${v1 ? "/v1" : ""}/validate?access_token=${encodeURIComponent(token)}`;
    const response = await fetch(url);
    return { status: response.status, origin: response.headers.get("access-control-allow-origin"), connection: response.headers.get("connection") };
  };

  it("validates a ticket's token under the plain mode's token path", async () => {
    const { json } = await post("/ticket", { code: pairCodes[4].code, name: "Лера", age: 30, gender: "female" });
    assert.deepEqual(await validate(json.token), { status: 200, origin: "*", connection: "close" });
    assert.equal((await validate("unknown")).status, 401);
    service.media.setV1Enabled(false);
    assert.equal((await validate(json.token)).status, 404);
    assert.equal((await validate(json.token, false)).status, 200);
    service.media.setV1Enabled(true);
  });

  it("records media requests without their tokens", async () => {
    const { json } = await post("/ticket", { code: pairCodes[5].code, name: "Лера", age: 30, gender: "female" });
    await validate(json.token);
    const seen = JSON.stringify(service.media.requests());
    assert.ok(!seen.includes(json.token));
    assert.match(seen, /\/rtc\/v1\/validate/);
  });
});
