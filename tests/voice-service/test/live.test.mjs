import { after, before, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { Refusal } from "../src/refusal.mjs";
import { startVoiceService } from "../src/service.mjs";
import { seededPlayers } from "../src/store.mjs";
import { DIAL_GAP_MS, createRings } from "../src/live/rings.mjs";
import { createRoomCodes, ROOM_CODE_LIFETIME_MS } from "../src/live/roomCodes.mjs";
import { FEED_PAGE_SIZE, feedPage, groupCalls } from "../src/live/feed.mjs";
import { CATALOGUE, randomGame, vote } from "../src/live/roomTalk.mjs";

const [lera, max, ilya, blocked] = seededPlayers;

let service;
let clock = 0;
async function rooms(player, action, fields = {}) {
  const response = await fetch(service.endpoint + "/rooms", {
    method: "POST",
    body: JSON.stringify({ ...fields, action, code: player.code, name: player.name }),
  });
  return { status: response.status, json: await response.json() };
}
const refusedWith = (code) => (error) => error instanceof Refusal && error.code === code;

before(async () => {
  service = await startVoiceService();
});
after(() => service.close());
beforeEach(() => {
  clock = 1_000_000;
  service.store.rings = createRings({ nowMs: () => clock });
});

describe("direct calls", () => {
  it("a dial rings the other person, whose answer opens a direct room for both", async () => {
    const dial = await rooms(lera, "dial", { person: max.id });
    assert.equal(dial.status, 200);
    const { id } = dial.json.ring;
    assert.deepEqual(dial.json.ring, { id, name: max.name, incoming: false, accepted: false });
    assert.deepEqual((await rooms(max, "ringState")).json, { ring: { id, name: lera.name, incoming: true, accepted: false } });
    const answer = await rooms(max, "answer", { directId: id });
    assert.equal(answer.json.ring.accepted, true);
    assert.equal((await rooms(lera, "ringState")).json.ring.accepted, true);
    assert.equal(service.store.rings.admits(id, lera.id), true);
    assert.equal(service.store.rings.admits(id, max.id), true);
    assert.equal(service.store.rings.admits(id, ilya.id), false);
  });

  it("once the caller is in the call's room, both may be rung again", async () => {
    const { id } = (await rooms(lera, "dial", { person: max.id })).json.ring;
    await rooms(max, "answer", { directId: id });
    const welcome = { age: 27, gender: "female" };
    assert.equal((await rooms(max, "join", { directId: id, ...welcome })).status, 200);
    assert.equal((await rooms(lera, "ringState")).json.ring.accepted, true, "the caller still reads the answer");
    assert.equal((await rooms(lera, "join", { directId: id, ...welcome })).status, 200);
    assert.deepEqual((await rooms(lera, "ringState")).json, {});
    clock += DIAL_GAP_MS;
    assert.equal((await rooms(ilya, "dial", { person: max.id })).status, 200);
  });

  it("the service ends an unanswered ring before 32 s", async () => {
    const { json } = await rooms(lera, "dial", { person: max.id });
    clock += 24_000;
    assert.equal((await rooms(max, "ringState")).json.ring.id, json.ring.id);
    clock += 1_000;
    assert.deepEqual((await rooms(max, "ringState")).json, {});
    assert.deepEqual((await rooms(lera, "ringState")).json, {});
    assert.equal((await rooms(max, "answer", { directId: json.ring.id })).json.error, "callEnded");
  });

  for (const [name, from, fields, code] of [
    ["oneself", lera, { person: lera.id }, "unavailable"],
    ["an unknown person", lera, { person: "nobody" }, "unavailable"],
    ["a blocked person", lera, { person: blocked.id }, "unavailable"],
    ["no person", lera, {}, "unavailable"],
  ]) {
    it(`refuses a dial of ${name} with ${code}`, async () => {
      const { status, json } = await rooms(from, "dial", fields);
      assert.equal(status, 403);
      assert.equal(json.error, code);
    });
  }

  it("one ring per person: a second caller finds the line busy, and a quick redial is too soon", async () => {
    await rooms(lera, "dial", { person: max.id });
    assert.equal((await rooms(ilya, "dial", { person: max.id })).json.error, "lineBusy");
    clock += DIAL_GAP_MS - 1;
    assert.equal((await rooms(lera, "dial", { person: ilya.id })).json.error, "slowDial");
  });

  it("a hangup by either side ends the ring; a stale id changes nothing", async () => {
    const { json } = await rooms(lera, "dial", { person: max.id });
    assert.deepEqual((await rooms(max, "hangup", { directId: "direct-other" })).json, {});
    assert.equal((await rooms(lera, "ringState")).json.ring.id, json.ring.id);
    assert.deepEqual((await rooms(max, "hangup", { directId: json.ring.id })).json, {});
    assert.deepEqual((await rooms(lera, "ringState")).json, {});
    assert.equal((await rooms(max, "answer", { directId: json.ring.id })).json.error, "callEnded");
  });

  it("only the callee answers", async () => {
    const { json } = await rooms(lera, "dial", { person: max.id });
    assert.equal((await rooms(lera, "answer", { directId: json.ring.id })).json.error, "callEnded");
  });

  it("controls ring someone and end the ring", async () => {
    const id = service.controls.ring(ilya.id, max.id);
    assert.equal((await rooms(max, "ringState")).json.ring.id, id);
    assert.equal(service.controls.endRing(id), true);
    assert.deepEqual((await rooms(max, "ringState")).json, {});
  });

  it("ring actions need a known, unblocked code", async () => {
    assert.equal((await rooms({ code: "F".repeat(32), name: "x" }, "ringState")).json.error, "invite");
    assert.equal((await rooms(blocked, "ringState")).json.error, "blocked");
  });
});

describe("room codes", () => {
  it("12 symbols of the alphabet, one entry, while the inviter stays, within 10 minutes", () => {
    let now = 0;
    const codes = createRoomCodes({ nowMs: () => now });
    const code = codes.issue("room-1", "u1");
    assert.match(code, /^[A-HJ-NP-Z2-9]{12}$/);
    assert.equal(codes.redeem(code.toLowerCase(), () => true), "room-1");
    assert.throws(() => codes.redeem(code, () => true), refusedWith("roomCode"));

    const left = codes.issue("room-1", "u1");
    assert.throws(() => codes.redeem(left, (key, inviter) => !(key === "room-1" && inviter === "u1")), refusedWith("roomCode"));

    const late = codes.issue("room-1", "u1");
    now += ROOM_CODE_LIFETIME_MS;
    assert.throws(() => codes.redeem(late, () => true), refusedWith("roomCode"));

    const expired = codes.issue("room-2", "u2");
    assert.equal(codes.expire(expired), true);
    assert.throws(() => codes.redeem(expired, () => true), refusedWith("roomCode"));
    assert.throws(() => codes.redeem(undefined, () => true), refusedWith("roomCode"));
  });
});

describe("the feed's list", () => {
  const room = (key, fields = {}) => ({ key, tags: [], purposes: [], capacity: 4, ...fields });
  const many = Array.from({ length: 101 }, (_, i) => room(`r${i}`, { tags: i % 2 ? [730] : [570] }));

  it("pages of 50, and a page past the end answers the last one", () => {
    assert.deepEqual(
      [0, 1, 2].map((page) => feedPage(many, { page }).rooms.length),
      [FEED_PAGE_SIZE, FEED_PAGE_SIZE, 1],
    );
    const shrunk = feedPage(many.slice(0, 60), { page: 3 });
    assert.equal(shrunk.page, 1);
    assert.equal(shrunk.total, 60);
    assert.deepEqual(feedPage([], { page: 2 }), { rooms: [], total: 0, page: 0 });
  });

  it("without a page the first page goes out", () => {
    const reply = feedPage(many, {});
    assert.equal(reply.rooms.length, FEED_PAGE_SIZE);
    assert.equal(reply.page, 0);
  });

  for (const [name, body, keys] of [
    ["a game", { game: 730 }, ["b", "c"]],
    ["a capacity", { capacity: 6 }, ["c"]],
    ["a purpose", { purpose: "meet" }, ["a", "c"]],
    ["exclude the own room", { exclude: "b" }, ["a", "c"]],
    ["a capacity out of range counts as any", { capacity: 12 }, ["a", "b", "c"]],
  ]) {
    it(`filters by ${name}`, () => {
      const list = [room("a", { purposes: ["meet"] }), room("b", { tags: [730] }), room("c", { tags: [730, 570], capacity: 6, purposes: ["meet"] })];
      assert.deepEqual(feedPage(list, body).rooms.map((r) => r.key), keys);
    });
  }

  it("calls come from the caller's groups' voice channels that have people in them", () => {
    const channels = [
      { group: 1, names: ["Лера"], open: true, guests: 0 },
      { group: 2, names: [], open: false, guests: 0 },
      { group: 3, names: ["Макс"], open: false, guests: 1 },
    ];
    assert.deepEqual(groupCalls(channels, (group) => group !== 3), { 1: { names: ["Лера"], open: true, guests: 0 } });
  });
});

describe("room talk", () => {
  const fresh = () => ({ key: "k", tags: [648800], votes: {}, messages: [] });


  it("a vote takes unsigned 32-bit app ids only, one per player", () => {
    const room = fresh();
    vote(room, "u1", 730);
    vote(room, "u1", 570);
    assert.deepEqual(room.votes, { u1: 570 });
    for (const game of [-1, 1.5, 2 ** 32, "730"]) assert.throws(() => vote(room, "u2", game), refusedWith("invalid"));
  });

  it("random picks among the room's games, ballots and the catalogue", () => {
    const room = fresh();
    room.votes = { u1: 99999 };
    const allowed = new Set([648800, 99999, ...CATALOGUE]);
    for (let i = 0; i < 50; i += 1) {
      randomGame(room);
      assert.equal(allowed.has(room.randomGame), true);
    }
  });
});
