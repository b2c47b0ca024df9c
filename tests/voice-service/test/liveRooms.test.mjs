import { after, before, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { startVoiceService } from "../src/service.mjs";
import { seededPlayers } from "../src/store.mjs";
import { createRings } from "../src/live/rings.mjs";
import { routeClient } from "../testing/routeClient.mjs";

const [lera, max, ilya] = seededPlayers;
const form = { title: "Вечер", description: "", purposes: ["teammate"], tags: [570], capacity: 3 };

let service;
let rooms;
async function ok(promise) {
  const { status, json } = await promise;
  assert.equal(status, 200, JSON.stringify(json));
  return json;
}

before(async () => {
  service = await startVoiceService();
  ({ rooms } = routeClient(service));
});
after(() => service.close());
beforeEach(() => {
  for (const key of [...service.store.liveRooms.keys()]) service.controls.closeRoom(key);
  service.store.rings = createRings();
});

describe("room talk and votes", () => {
  it("say keeps messages per room, and they go when the room empties", async () => {
    const first = await ok(rooms(lera, "create", form));
    const other = await ok(rooms(max, "create", { ...form, title: "Другая" }));
    await ok(rooms(lera, "say", { text: "привет" }, first));
    assert.deepEqual((await ok(rooms(max, "state", {}, other))).room.messages, []);
    await ok(rooms(lera, "leave", {}, first));
    const again = await ok(rooms(lera, "create", form));
    assert.deepEqual((await ok(rooms(lera, "state", {}, again))).room.messages, []);
  });

  it("votes one per player, and both read the same ballots", async () => {
    const host = await ok(rooms(lera, "create", form));
    const guest = await ok(rooms(max, "join", { key: host.key }));
    await ok(rooms(lera, "vote", { game: 730 }, host));
    await ok(rooms(lera, "vote", { game: 570 }, host));
    const { room } = await ok(rooms(max, "vote", { game: 570 }, guest));
    assert.deepEqual(room.votes, { [host.uid]: 570, [guest.uid]: 570 });
    const refused = await rooms(max, "vote", { game: 2 ** 32 }, guest);
    assert.equal(refused.json.error, "invalid");
  });

  it("random sets the room's random game for every player", async () => {
    const host = await ok(rooms(lera, "create", form));
    const guest = await ok(rooms(max, "join", { key: host.key }));
    const picked = (await ok(rooms(lera, "random", {}, host))).room.randomGame;
    assert.equal(Number.isInteger(picked), true);
    assert.equal((await ok(rooms(max, "state", {}, guest))).room.randomGame, picked);
  });
});

describe("room codes", () => {
  it("a code admits one entry, typed in lower case, while the inviter stays", async () => {
    const host = await ok(rooms(lera, "create", { ...form, capacity: 4 }));
    const { roomCode } = await ok(rooms(lera, "inviteRoom", {}, host));
    assert.match(roomCode, /^[A-HJ-NP-Z2-9]{12}$/);
    const joined = await ok(rooms(max, "join", { roomCode: roomCode.toLowerCase() }));
    assert.equal(joined.key, host.key);
    await ok(rooms(max, "leave", {}, joined));
    assert.equal((await rooms(max, "join", { roomCode })).json.error, "roomCode");

    const second = (await ok(rooms(lera, "inviteRoom", {}, host))).roomCode;
    await ok(rooms(max, "join", { key: host.key }));
    await ok(rooms(lera, "leave", {}, host));
    assert.equal((await rooms(ilya, "join", { roomCode: second })).json.error, "roomCode");
  });

  it("admits into a room whose recruiting is closed, and an expired code admits nobody", async () => {
    const host = await ok(rooms(lera, "create", form));
    await ok(rooms(lera, "access", { open: false }, host));
    const { roomCode } = await ok(rooms(lera, "inviteRoom", {}, host));
    assert.equal((await ok(rooms(max, "join", { roomCode }))).key, host.key);
    const late = (await ok(rooms(lera, "inviteRoom", {}, host))).roomCode;
    service.controls.expireRoomCode(late);
    assert.equal((await rooms(ilya, "join", { roomCode: late })).json.error, "roomCode");
  });

  it("only the owner invites to a closed room, and not into a full one", async () => {
    const host = await ok(rooms(lera, "create", { ...form, capacity: 2 }));
    const guest = await ok(rooms(max, "join", { key: host.key }));
    assert.equal((await rooms(lera, "inviteRoom", {}, host)).json.error, "full");
    await ok(rooms(max, "leave", {}, guest));
    await ok(rooms(lera, "access", { open: false }, host));
    const back = await ok(rooms(max, "join", { roomCode: (await ok(rooms(lera, "inviteRoom", {}, host))).roomCode }));
    await ok(rooms(max, "leave", {}, back));
    const ilyaIn = await ok(rooms(ilya, "join", { roomCode: (await ok(rooms(lera, "inviteRoom", {}, host))).roomCode }));
    assert.equal((await rooms(ilya, "inviteRoom", {}, ilyaIn)).json.error, "owner");
  });
});

describe("the feed", () => {
  it("filters by game, capacity and purpose, leaves out the own room, and pages", async () => {
    const a = await ok(rooms(lera, "create", { ...form, tags: [730], capacity: 4 }));
    await ok(rooms(max, "create", { ...form, tags: [570], capacity: 4, purposes: ["meet"] }));
    await ok(rooms(ilya, "create", { ...form, tags: [730, 570], capacity: 6 }));
    const titles = async (fields) => (await ok(rooms(lera, "list", fields))).rooms.map((r) => r.tags.join("+") + "/" + r.capacity);
    assert.deepEqual(await titles({ game: 730 }), ["730/4", "730+570/6"]);
    assert.deepEqual(await titles({ capacity: 4 }), ["730/4", "570/4"]);
    assert.deepEqual(await titles({ purpose: "meet" }), ["570/4"]);
    assert.deepEqual(await titles({ exclude: a.key }), ["570/4", "730+570/6"]);
    const paged = await ok(rooms(lera, "list", { page: 3 }));
    assert.equal(paged.page, 0);
    assert.equal(paged.total, 3);
  });
});

describe("direct calls into a room of two", () => {
  it("an answered ring admits both by its id into one direct room, which the feed never lists", async () => {
    const dial = await ok(rooms(lera, "dial", { person: max.id }));
    await ok(rooms(max, "answer", { directId: dial.ring.id }));
    const callee = await ok(rooms(max, "join", { directId: dial.ring.id }));
    const caller = await ok(rooms(lera, "join", { directId: dial.ring.id }));
    assert.equal(caller.key, callee.key);
    const { room } = await ok(rooms(lera, "ready", {}, caller));
    assert.equal(Boolean(room.direct), true);
    assert.equal(room.capacity, 2);
    assert.equal((await rooms(ilya, "join", { directId: dial.ring.id })).json.error, "callEnded");
    assert.deepEqual((await ok(rooms(ilya, "list"))).rooms, []);
  });

  it("an unanswered ring admits nobody", async () => {
    const dial = await ok(rooms(lera, "dial", { person: max.id }));
    assert.equal((await rooms(max, "join", { directId: dial.ring.id })).json.error, "callEnded");
  });

  it("a closed room is gone for its players", async () => {
    const host = await ok(rooms(lera, "create", form));
    assert.equal(service.controls.closeRoom(host.key), true);
    assert.equal((await rooms(lera, "state", {}, host)).json.error, "gone");
  });
});
