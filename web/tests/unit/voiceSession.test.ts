import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ServiceError } from "../../src/main/service/serviceErrors";
import { ROOM_DEFAULTS, type RoomState, type SessionInputs } from "../../src/pilot/session/sessionState";
import { TEXTS } from "../../src/pilot/session/sessionTexts";
import { toastText, type ToastState } from "../../src/pilot/session/sessionToast";
import { overlayRoster, ownDisplayName, pairPeerName } from "../../src/pilot/session/voiceSession";
import { CODE, ENDPOINT, grantReply, makeSession, refusal, roomReply, settle, track, type Harness } from "./voiceSessionDoubles";

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

/** A live session in a room: logged in, joined, connected and `ready` acknowledged. */
async function liveInRoom(harness: Harness = makeSession("live", { loggedIn: true })): Promise<Harness> {
  harness.service.answers.join = grantReply();
  harness.service.answers.ready = roomReply();
  harness.service.answers.state = roomReply();
  harness.service.answers.list = { rooms: [], total: 0 };
  harness.service.answers.leave = {};
  await harness.session.enterRoom({ key: "room-1" });
  await settle();
  expect(harness.session.state.phase).toBe("ready");
  return harness;
}

describe("late replies", () => {
  it("a join that answers after the cancel gives its grant back and connects nothing", async () => {
    const h = makeSession("live", { loggedIn: true });
    h.service.answers.leave = {};
    const entering = h.session.enterRoom({ key: "room-1" });
    await settle();
    h.session.endSession();
    h.service.last("join").resolve(grantReply("room-1", "u-late"));
    await entering;
    await settle();
    expect(h.service.last("leave").grant).toEqual({ key: "room-1", uid: "u-late", token: "media-room-1-u-late" });
    expect(h.rooms[0].connects).toEqual([]);
    expect(h.session.state.phase).toBe("idle");
    expect(h.session.state.roomSession).toBeUndefined();
  });

  it("a list of a superseded pass is dropped, so its stale invite keeps the access", async () => {
    const h = makeSession("live", { loggedIn: true });
    h.session.setFilters({ game: 0, capacity: 0, purpose: "", page: 0 });
    await settle();
    const stale = h.service.last("list");
    h.service.answers.list = { rooms: [{ key: "fresh", title: "Новая", players: [] }], total: 1 };
    h.change({ tab: "groups" });
    stale.reject(refusal("invite"));
    await settle();
    expect(h.session.state.access).toBeDefined();
    expect(h.session.state.message).toBe("");
    expect(h.session.state.rooms.map((room) => room.key)).toEqual(["fresh"]);
    expect(h.service.last("list").fields.calls).toBe(true);
    // Never more than one list in flight: the new pass waited for the stale one.
    expect(h.service.of("list")).toHaveLength(2);
  });

  it("room actions answered in reverse show the room of the later-sent action", async () => {
    const h = await liveInRoom();
    h.service.answers.say = "hold";
    const first = h.session.roomAction("say", { text: "👋" });
    const second = h.session.roomAction("say", { text: "🔥" });
    const [older, newer] = h.service.of("say");
    newer.resolve(roomReply(undefined, { title: "после второго" }));
    await settle();
    older.resolve(roomReply(undefined, { title: "после первого" }));
    expect(await first).toBe(true);
    expect(await second).toBe(true);
    expect(h.session.state.room?.title).toBe("после второго");
  });

  it("pair feedback answered after the call ended changes nothing", async () => {
    const h = makeSession("pair");
    h.session.setCode(CODE);
    await h.session.submitEntry();
    await settle();
    h.setTicket("hold");
    const sent = h.session.pairFeedback({ action: "rate", stars: 5 });
    await settle();
    h.session.leave();
    h.heldTicket?.resolve({ ok: true, body: { own: { rating: 1 }, peer: { rating: 1 } } });
    expect(await sent).toBe(false);
    // Leaving forgot the call's ratings; the late reply brings none back.
    expect(h.session.state.peer).toBeUndefined();
  });

  it("a login that ends after the module closed stores nothing and sets no alias", async () => {
    const h = makeSession("live");
    const aliases: string[] = [];
    h.change({ setAlias: (name) => aliases.push(name) });
    let finish: (() => void) | undefined;
    h.loginAnswer = (code) =>
      new Promise((resolve) => {
        finish = () => resolve({ access: { endpoint: ENDPOINT, code, name: "Лера" }, rooms: [], total: 0 });
      });
    h.session.setCode(CODE);
    const login = h.session.submitEntry("Лера");
    h.session.close();
    finish?.();
    await login;
    expect(h.session.state.access).toBeUndefined();
    expect(aliases).toEqual([]);
  });
});

describe("leaving and entering", () => {
  it("a join right after a leave waits until that leave has settled", async () => {
    const h = await liveInRoom();
    h.service.answers.leave = "hold";
    h.session.leave();
    const entering = h.session.enterRoom({ key: "room-2" });
    await settle();
    expect(h.service.of("join")).toHaveLength(1);
    h.service.last("leave").resolve({});
    await settle();
    expect(h.service.of("join")).toHaveLength(2);
    expect(h.service.last("join").fields).toEqual({ key: "room-2" });
    await entering;
  });

  it("a join cancelled while slow, then made again, waits until the late seat is given back", async () => {
    const h = makeSession("live", { loggedIn: true });
    h.service.answers.leave = "hold";
    void h.session.enterRoom({ key: "room-1" });
    await settle();
    h.session.endSession();
    const again = h.session.enterRoom({ key: "room-1" });
    await settle();
    expect(h.service.of("join")).toHaveLength(1);
    h.service.of("join")[0].resolve(grantReply("room-1", "u-late"));
    await settle();
    expect(h.service.last("leave").grant?.uid).toBe("u-late");
    expect(h.service.of("join")).toHaveLength(1);
    h.service.last("leave").resolve({});
    await settle();
    expect(h.service.of("join")).toHaveLength(2);
    h.service.answers.ready = roomReply();
    h.service.last("join").resolve(grantReply());
    await again;
    expect(h.session.state.phase).toBe("ready");
    expect(h.session.state.roomSession?.grant.uid).toBe("u-self");
  });

  const calls: { name: string; enter(): Promise<Harness> }[] = [
    {
      name: "a live room",
      enter: async () => {
        const h = await liveInRoom();
        h.session.setDialogs({ recruitOpen: true, detailsOpen: true, soundSettingsOpen: true, switchTarget: "room-2" });
        h.rooms[0].remote = [{ identity: "u-anya", metadata: JSON.stringify({ name: "Аня", age: 24, country: "", about: "", likes: [], steam: "" }), audio: [track("a")] }];
        h.rooms[0].emit("peers");
        return h;
      },
    },
    {
      name: "a pair call as the guest",
      enter: async () => {
        const h = makeSession("pair");
        h.change({ micTrack: track("mic") });
        h.createdRoom = (room) => (room.identity = "guest");
        h.session.setCode(CODE);
        await h.session.submitEntry();
        await settle();
        h.rooms[0].remote = [{ identity: "host", metadata: undefined, audio: [track("b")] }];
        h.rooms[0].emit("peers");
        return h;
      },
    },
  ];
  it.each(calls)("leaving $name puts every field of the room back to its default", async ({ enter }) => {
    const h = await enter();
    const before = h.session.state;
    expect(before.phase).toBe("ready");
    expect(Object.keys(ROOM_DEFAULTS).filter((key) => !Object.is(before[key as keyof RoomState], ROOM_DEFAULTS[key as keyof RoomState])).length).toBeGreaterThan(4);
    h.session.leave();
    const after = h.session.state;
    for (const key of Object.keys(ROOM_DEFAULTS) as (keyof RoomState)[]) expect({ key, value: after[key] }).toEqual({ key, value: ROOM_DEFAULTS[key] });
    expect(after.access).toEqual(before.access);
    expect(after.filters).toBe(before.filters);
  });

  it("a leave() tells the views once", async () => {
    const h = await liveInRoom();
    let told = 0;
    h.session.subscribe(() => (told += 1));
    h.change({ navigate: () => undefined });
    told = 0;
    h.session.leave();
    expect(told).toBe(1);
  });

  it("a leave that never answers holds the next join no longer than its time limit", async () => {
    const h = await liveInRoom();
    h.service.answers.leave = "hold";
    h.session.leave();
    void h.session.enterRoom({ key: "room-2" });
    await vi.advanceTimersByTimeAsync(7_400);
    expect(h.service.of("join")).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(200);
    expect(h.service.of("join")).toHaveLength(2);
  });

  it("switching leaves the old room before joining the new one", async () => {
    const h = await liveInRoom();
    h.service.answers.leave = "hold";
    h.session.setDialogs({ switchTarget: "room-2" });
    const switching = h.session.confirmSwitch();
    await settle();
    expect(h.service.of("leave")).toHaveLength(1);
    expect(h.service.of("join")).toHaveLength(1);
    h.service.last("leave").resolve({});
    await switching;
    await settle();
    expect(h.service.of("join").map((call) => call.fields)).toEqual([{ key: "room-1" }, { key: "room-2" }]);
    expect(h.session.state.phase).toBe("ready");
  });

  it("a switch whose new room is full leaves the user in the feed with the reason", async () => {
    const h = await liveInRoom();
    h.service.answers.join = refusal("full");
    h.session.setDialogs({ switchTarget: "room-2" });
    await h.session.confirmSwitch();
    await settle();
    expect(h.session.state.phase).toBe("idle");
    expect(h.session.state.access).toBeDefined();
    expect(h.session.state.message).toBe("Место уже заняли.");
  });

  it("a queued switch key is cleared by an entry that starts first", async () => {
    const h = await liveInRoom();
    h.service.answers.leave = "hold";
    h.session.setDialogs({ switchTarget: "room-2" });
    const switching = h.session.confirmSwitch();
    h.service.answers.create = grantReply("room-3");
    void h.session.enterRoom({ title: "Своя", description: "", purposes: [], tags: [], capacity: 2 });
    h.service.last("leave").resolve({});
    await switching;
    await settle();
    expect(h.service.of("join").map((call) => call.fields.key)).toEqual(["room-1"]);
    expect(h.service.of("create")).toHaveLength(1);
  });

  it("the user's leave in a pair call ends the session and closes the module", async () => {
    const h = makeSession("pair");
    h.session.setCode(CODE);
    await h.session.submitEntry();
    await settle();
    h.session.leave();
    expect(h.closes).toBe(1);
    expect(h.rooms[0].disconnects).toBe(1);
    expect(h.service.calls).toEqual([]);
  });
});

describe("the shell's inputs", () => {
  it("a change of tab is a change of state: the views are told and the call bar follows", async () => {
    const h = makeSession("pair");
    h.session.setCode(CODE);
    await h.session.submitEntry();
    await settle();
    expect(h.session.state.tab).toBe("lobby");
    expect(h.session.callBarShown).toBe(false);
    let told = 0;
    h.session.subscribe(() => (told += 1));
    h.change({ tab: "home" });
    expect(told).toBe(1);
    expect(h.session.callBarShown).toBe(true);
    h.change({ tab: "lobby" });
    expect(told).toBe(2);
    expect(h.session.callBarShown).toBe(false);
  });

  const profile = { name: "Лера", age: 25, country: "", about: "", likes: [], steam: "" };
  const unchanged: { name: string; first: Partial<SessionInputs>; again: Partial<SessionInputs> }[] = [
    { name: "the same inputs", first: {}, again: {} },
    { name: "the saved profile read anew with the same content", first: { savedProfile: profile }, again: { savedProfile: { ...profile, likes: [] } } },
  ];
  it.each(unchanged)("$name tell nobody", ({ first, again }) => {
    const h = makeSession("pair");
    h.change(first);
    let told = 0;
    h.session.subscribe(() => (told += 1));
    h.change(again);
    expect(told).toBe(0);
  });

  it("a saved profile with new content is a change", () => {
    const h = makeSession("pair");
    h.change({ savedProfile: profile });
    let told = 0;
    h.session.subscribe(() => (told += 1));
    h.change({ savedProfile: { ...profile, about: "привет" } });
    expect(told).toBe(1);
    expect(h.session.state.savedProfile?.about).toBe("привет");
  });
});

describe("polling", () => {
  it("a list refused with invite in a call empties the rooms, goes home and stops polling, and the call goes on", async () => {
    const h = await liveInRoom();
    h.change({ tab: "home" });
    h.service.answers.list = refusal("invite");
    await vi.advanceTimersByTimeAsync(1_100);
    expect(h.session.state.access).toBeUndefined();
    expect(h.session.state.rooms).toEqual([]);
    expect(h.tabs.at(-1)).toBe("home");
    expect(h.session.state.phase).toBe("ready");
    const sent = h.service.calls.length;
    await vi.advanceTimersByTimeAsync(5_000);
    expect(h.service.calls.length).toBe(sent);
    // Leaving now lands on the entry form: no access is left.
    h.session.leave();
    expect(h.session.state.access).toBeUndefined();
    expect(h.session.state.phase).toBe("idle");
  });

  it("a failing state poll shows the unavailable toast until the next success", async () => {
    const h = await liveInRoom();
    h.service.answers.state = new TypeError("network");
    await vi.advanceTimersByTimeAsync(1_100);
    expect(h.session.state.phase).toBe("ready");
    expect(h.session.toast).toBe(TEXTS.unavailable);
    h.service.answers.state = roomReply();
    await vi.advanceTimersByTimeAsync(1_100);
    expect(h.session.toast).toBe("");
  });

  it("connected passes come every 1,050 ms and idle ones every 1,600 ms", async () => {
    const h = makeSession("live", { loggedIn: true });
    h.service.answers.list = { rooms: [], total: 0 };
    h.session.setFilters({ game: 0, capacity: 0, purpose: "", page: 0 });
    await settle();
    await vi.advanceTimersByTimeAsync(1_599);
    expect(h.service.of("list")).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(2);
    expect(h.service.of("list")).toHaveLength(2);
    const connected = await liveInRoom(h);
    const states = connected.service.of("state").length;
    await vi.advanceTimersByTimeAsync(1_051);
    expect(connected.service.of("state").length).toBe(states + 1);
  });

  it("list fields follow the tab, the view and the room", async () => {
    const h = await liveInRoom();
    h.change({ tab: "home" });
    await settle();
    expect(h.service.last("list").fields).toEqual({ game: 0, capacity: 0, purpose: "", calls: false, exclude: "room-1" });
    h.change({ tab: "groups" });
    await settle();
    expect(h.service.last("list").fields).toEqual({ game: 0, capacity: 0, purpose: "", calls: true, page: 0, exclude: "room-1" });
  });

  it("in a call, the lobby tab and the demo cards on home send no list", async () => {
    const h = await liveInRoom();
    const lists = h.service.of("list").length;
    await vi.advanceTimersByTimeAsync(3_000);
    h.session.setFold(false);
    h.change({ tab: "home" });
    await vi.advanceTimersByTimeAsync(3_000);
    expect(h.service.of("list").length).toBe(lists);
    expect(h.service.of("state").length).toBeGreaterThan(2);
  });

  it("pair mode sends no rooms request and polls nothing", async () => {
    const h = makeSession("pair");
    h.session.setCode(CODE.toLowerCase());
    await h.session.submitEntry();
    await vi.advanceTimersByTimeAsync(5_000);
    expect(h.session.state.phase).toBe("ready");
    expect(h.service.calls).toEqual([]);
    expect(h.tickets[0].body).toEqual({ code: CODE, name: "Участник", age: 25, gender: "female" });
  });
});

describe("failures of the way in", () => {
  const cases: { name: string; mode: "live" | "pair"; arrange(h: Harness): void; message: string }[] = [
    {
      name: "pair ticket refused with invite gives the short text",
      mode: "pair",
      arrange: (h) => h.setTicket({ ok: false, body: { error: "invite" } }),
      message: "Код неверен или срок приглашения истёк.",
    },
    {
      name: "pair ticket refused for another reason gives that reason's text",
      mode: "pair",
      arrange: (h) => h.setTicket({ ok: false, body: { error: "media" } }),
      message: "Голосовой сервер временно недоступен.",
    },
    {
      name: "live join refused as full",
      mode: "live",
      arrange: (h) => (h.service.answers.join = refusal("full")),
      message: "Место уже заняли.",
    },
    {
      name: "media connection fails",
      mode: "live",
      arrange: (h) => {
        h.service.answers.join = grantReply();
        const connect = h.edges.createMediaRoom;
        h.edges.createMediaRoom = () => {
          const room = connect();
          (room as unknown as { connectResult: Promise<void> }).connectResult = Promise.reject(new Error("unreachable"));
          return room;
        };
      },
      message: TEXTS.connectFailed,
    },
    {
      name: "ready refused for a reason other than gone, invite, blocked",
      mode: "live",
      arrange: (h) => {
        h.service.answers.join = grantReply();
        h.service.answers.ready = refusal("waiting");
      },
      message: TEXTS.connectFailed,
    },
    {
      name: "ready refused with gone keeps its own text",
      mode: "live",
      arrange: (h) => {
        h.service.answers.join = grantReply();
        h.service.answers.ready = refusal("gone");
      },
      message: "Ваше участие в комнате завершено.",
    },
  ];

  it.each(cases)("$name", async ({ mode, arrange, message }) => {
    const h = makeSession(mode, { loggedIn: mode === "live" });
    h.service.answers.leave = {};
    arrange(h);
    h.session.setCode(CODE);
    await h.session.enterRoom(mode === "live" ? { key: "room-1" } : undefined);
    await settle();
    expect(h.session.state.phase).toBe("idle");
    expect(h.session.state.message).toBe(message);
    expect(h.session.state.roomSession).toBeUndefined();
    expect(h.sinks.every((sink) => sink.closed)).toBe(true);
  });

  it("a ready refused with blocked drops the access, back to the entry form", async () => {
    const h = makeSession("live", { loggedIn: true });
    h.service.answers.join = grantReply();
    h.service.answers.ready = refusal("blocked");
    h.service.answers.leave = {};
    await h.session.enterRoom({ key: "room-1" });
    expect(h.session.state.access).toBeUndefined();
    expect(h.session.state.message).toBe(new ServiceError("blocked").message);
  });

  it("a failed login stays on the form with the service's text, else the network text", async () => {
    const h = makeSession("live");
    h.loginAnswer = () => Promise.reject(refusal("invite"));
    h.session.setCode(` ${CODE.toLowerCase()} `);
    await h.session.submitEntry("  Лера ");
    expect(h.logins[0]).toEqual({ code: CODE, name: "Лера", firstPage: false });
    expect(h.session.state.message).toBe(new ServiceError("invite").message);
    h.loginAnswer = () => Promise.reject(new TypeError("Failed to fetch"));
    await h.session.submitEntry("Лера");
    expect(h.session.state.message).toBe(TEXTS.loginFailed);
    expect(h.session.state.phase).toBe("idle");
    expect(h.rooms).toEqual([]);
  });
});

describe("bad input", () => {
  const grants: { name: string; reply: Record<string, unknown>; leaves: boolean }[] = [
    { name: "grant without key", reply: { uid: "u", token: "t" }, leaves: false },
    { name: "grant without uid", reply: { key: "k", token: "t" }, leaves: false },
    { name: "grant without token", reply: { key: "k", uid: "u" }, leaves: true },
  ];
  it.each(grants)("$name is a failed join, never half-joined", async ({ reply, leaves }) => {
    const h = makeSession("live", { loggedIn: true });
    h.service.answers.join = reply;
    h.service.answers.leave = {};
    await h.session.enterRoom({ key: "k" });
    expect(h.session.state.message).toBe(TEXTS.connectFailed);
    expect(h.rooms[0].connects).toEqual([]);
    expect(h.session.state.roomSession).toBeUndefined();
    expect(h.service.of("leave")).toHaveLength(leaves ? 1 : 0);
  });

  const tickets: { name: string; body: Record<string, unknown> }[] = [
    { name: "ticket without token", body: { own: {}, peer: {} } },
    { name: "ticket without own", body: { token: "t", peer: {} } },
    { name: "ticket without peer", body: { token: "t", own: {} } },
  ];
  it.each(tickets)("$name is a failed join", async ({ body }) => {
    const h = makeSession("pair");
    h.setTicket({ ok: true, body });
    h.session.setCode(CODE);
    await h.session.submitEntry();
    expect(h.session.state.phase).toBe("idle");
    expect(h.session.state.message).toBe(TEXTS.connectFailed);
    expect(h.rooms[0].connects).toEqual([]);
  });

  const rooms: { name: string; room: unknown }[] = [
    { name: "room that is not an object", room: "room-1" },
    { name: "room whose players is not a list", room: { key: "room-1", players: { a: 1 } } },
    { name: "no room at all", room: undefined },
  ];
  it.each(rooms)("a ready answering a $name fails the join", async ({ room }) => {
    const h = makeSession("live", { loggedIn: true });
    h.service.answers.join = grantReply();
    h.service.answers.ready = { room };
    h.service.answers.leave = {};
    await h.session.enterRoom({ key: "room-1" });
    expect(h.session.state.phase).toBe("idle");
    expect(h.session.state.message).toBe(TEXTS.connectFailed);
    expect(h.service.of("leave")).toHaveLength(1);
  });

  it.each(rooms)("a later reply with a $name leaves the shown room as it was", async ({ room }) => {
    const h = await liveInRoom();
    h.service.answers.access = { room };
    expect(await h.session.roomAction("access", { open: false })).toBe(false);
    expect(h.session.state.room?.title).toBe("Вечер");
    expect(h.session.state.message).toBe(TEXTS.requestFailed);
  });

  const metadata: { name: string; text: string | undefined; profile: boolean }[] = [
    { name: "a valid profile", text: JSON.stringify({ name: "Аня", age: 24, country: "", about: "", likes: [], steam: "" }), profile: true },
    { name: "over 2,000 characters", text: JSON.stringify({ name: "Аня", age: 24, country: "", about: "x".repeat(2_000), likes: [], steam: "" }), profile: false },
    { name: "a JSON list", text: "[1,2]", profile: false },
    { name: "no metadata", text: undefined, profile: false },
  ];
  it.each(metadata)("peer metadata: $name", async ({ text, profile }) => {
    const h = await liveInRoom();
    h.rooms[0].remote = [{ identity: "u-anya", metadata: text, audio: [] }];
    h.rooms[0].emit("peers");
    expect(h.session.state.profiles.has("u-anya")).toBe(profile);
    expect(h.session.state.peerPresent).toBe(true);
  });
});

describe("media events", () => {
  it("reconnecting shows the recovering text, reconnected is ready again", async () => {
    const h = await liveInRoom();
    h.rooms[0].emit("reconnecting");
    expect(h.session.state.phase).toBe("recovering");
    expect(h.session.toast).toBe(TEXTS.recovering);
    h.rooms[0].emit("reconnected");
    expect(h.session.state.phase).toBe("ready");
  });

  it.each([
    { name: "a room entered by its key", target: { key: "room-1" }, message: TEXTS.connectionClosed },
    { name: "a direct call", target: { directId: "d-1" }, message: TEXTS.callEnded },
  ])("disconnected in $name ends the session", async ({ target, message }) => {
    const h = makeSession("live", { loggedIn: true });
    h.service.answers.join = grantReply();
    h.service.answers.ready = roomReply();
    h.service.answers.leave = {};
    await h.session.enterRoom(target);
    h.rooms[0].emit("disconnected");
    expect(h.session.state.phase).toBe("idle");
    expect(h.session.state.message).toBe(message);
    expect(h.service.of("leave")).toHaveLength(1);
    expect(h.tabs.at(-1)).toBe("home");
  });

  it("events of a room that is no longer current change nothing", async () => {
    const h = await liveInRoom();
    const old = h.rooms[0];
    const handler = old.handler;
    h.session.leave();
    handler?.("reconnecting");
    expect(h.session.state.phase).toBe("idle");
  });

  it("a track unsubscribed is read once the client has updated its lists", async () => {
    const h = await liveInRoom();
    h.rooms[0].remote = [{ identity: "u-anya", metadata: undefined, audio: [track("a")] }];
    h.rooms[0].emit("peers");
    expect(h.session.state.tracks.get("u-anya")?.id).toBe("a");
    h.rooms[0].emit("peersSoon");
    h.rooms[0].remote = [{ identity: "u-anya", metadata: undefined, audio: [] }];
    await settle(1);
    expect(h.session.state.tracks.has("u-anya")).toBe(false);
  });
});

describe("microphone publishing", () => {
  it("five fast toggles leave exactly the last track published, in order", async () => {
    const h = await liveInRoom();
    const tracks = ["t1", "t2", "t3"].map(track);
    h.change({ micTrack: tracks[0] });
    h.change({ micTrack: undefined });
    h.change({ micTrack: tracks[1] });
    h.change({ micTrack: undefined });
    h.change({ micTrack: tracks[2] });
    await settle(60);
    expect(h.rooms[0].published).toEqual([tracks[2]]);
    expect(h.session.state.published).toBe(true);
    // Work for a track already replaced when its turn comes is skipped; the unpublishing keeps its order.
    expect(h.rooms[0].log).toEqual(["unpublish t1", "unpublish t2", "publish t3"]);
  });

  it("a track already on before joining is published once connected", async () => {
    const h = makeSession("pair");
    h.change({ micTrack: track("early") });
    h.session.setCode(CODE);
    await h.session.submitEntry();
    await settle();
    expect(h.rooms[0].published.map((t) => t.id)).toEqual(["early"]);
    expect(h.rooms[0].connects).toHaveLength(1);
  });

  it("a refused publish stops the microphone and says so", async () => {
    const h = await liveInRoom();
    h.rooms[0].publishFails = true;
    h.change({ micTrack: track("t1") });
    await settle();
    expect(h.micStops).toBeGreaterThan(0);
    expect(h.session.state.message).toBe(TEXTS.publishFailed);
    expect(h.session.state.published).toBe(false);
  });
});

describe("derived values", () => {
  it.each([
    { name: "login name first", login: "Лера", saved: "Профиль", guest: false, expected: "Лера" },
    { name: "saved name without login", login: undefined, saved: "Профиль", guest: true, expected: "Профиль" },
    { name: "pair guest without names", login: undefined, saved: undefined, guest: true, expected: "Гость" },
    { name: "host without names", login: undefined, saved: undefined, guest: false, expected: "Организатор" },
  ])("own name: $name", ({ login, saved, guest, expected }) => {
    expect(ownDisplayName(login, saved, guest)).toBe(expected);
  });

  it.each([
    { name: "profile name", profile: "Аня", guest: true, expected: "Аня" },
    { name: "guest sees the host", profile: undefined, guest: true, expected: "Организатор" },
    { name: "host sees the guest", profile: undefined, guest: false, expected: "Гость" },
  ])("peer name: $name", ({ profile, guest, expected }) => {
    expect(pairPeerName(profile, guest)).toBe(expected);
  });

  it.each([
    { name: "canManage true wins over owner", room: { canManage: true, owner: "other" }, expected: true },
    { name: "canManage false wins over owner", room: { canManage: false, owner: "u-self" }, expected: false },
    { name: "owner is own uid", room: { owner: "u-self" }, expected: true },
    { name: "owner is someone else", room: { owner: "other" }, expected: false },
  ])("management right: $name", async ({ room, expected }) => {
    const h = await liveInRoom();
    h.service.answers.state = roomReply(undefined, room);
    await h.session.roomAction("state");
    expect(h.session.manages).toBe(expected);
  });

  it("losing the management right closes the recruit dialog", async () => {
    const h = await liveInRoom();
    h.session.setDialogs({ recruitOpen: true });
    h.service.answers.state = roomReply(undefined, { owner: "other" });
    await h.session.roomAction("state");
    expect(h.session.state.recruitOpen).toBe(false);
  });

  const base = { connected: true, live: true, ownName: "Лера", ownUid: "u-self", guest: false, peerPresent: false, peerName: "Гость" };
  const room = roomReply([
    { id: "u-self", name: "Лера" },
    { id: "u-anya", name: "Аня" },
  ]).room as never;
  it.each([
    { name: "not connected", state: { ...base, connected: false, room }, expected: [] },
    { name: "live", state: { ...base, room }, expected: [{ id: "self", name: "Лера" }, { id: "u-anya", name: "Аня" }] },
    { name: "pair host alone", state: { ...base, live: false, room: undefined }, expected: [{ id: "self", name: "Лера", avatar: "lera" }] },
    {
      name: "pair guest with the host",
      state: { ...base, live: false, guest: true, peerPresent: true, peerName: "Организатор", room: undefined },
      expected: [
        { id: "self", name: "Лера", avatar: "sasha" },
        { id: "peer", name: "Организатор", avatar: "lera" },
      ],
    },
  ])("overlay roster: $name", ({ state, expected }) => {
    expect(overlayRoster(state)).toEqual(expected);
  });

  const quiet: ToastState = { message: "", outputError: "", unavailable: false, recovering: false, confirming: false };
  it.each([
    { name: "hidden", state: quiet, expected: "" },
    { name: "message first", state: { ...quiet, message: "M", outputError: "O", unavailable: true }, expected: "M" },
    { name: "output error before unavailable", state: { ...quiet, outputError: "O", unavailable: true }, expected: "O" },
    { name: "unavailable before recovering", state: { ...quiet, unavailable: true, recovering: true }, expected: TEXTS.unavailable },
    { name: "recovering before confirming", state: { ...quiet, recovering: true, confirming: true }, expected: TEXTS.recovering },
    { name: "confirming entry", state: { ...quiet, confirming: true }, expected: TEXTS.confirming },
  ])("toast: $name", ({ state, expected }) => {
    expect(toastText(state)).toBe(expected);
  });

  it("the toast confirms entry until the room lists the own uid", async () => {
    const h = await liveInRoom();
    h.service.answers.state = roomReply([{ id: "u-other", name: "Аня" }]);
    await h.session.roomAction("state");
    expect(h.session.toast).toBe(TEXTS.confirming);
  });
});

describe("profile and output", () => {
  it("the saved profile goes out as metadata once connected and again when it changes", async () => {
    const h = makeSession("live", { loggedIn: true });
    const profile = { name: "Лера", age: 25, country: "", about: "", likes: [], steam: "" };
    h.change({ savedProfile: profile });
    await liveInRoom(h);
    h.change({ savedProfile: { ...profile, about: "привет" } });
    h.change({ savedProfile: { ...profile, about: "привет" } });
    expect(h.rooms[0].metadata.map((text) => JSON.parse(text).about)).toEqual(["", "привет"]);
  });

  it("only the latest output selection counts", async () => {
    const h = await liveInRoom();
    const sink = h.sinks[0];
    const answers: ((fail: boolean) => void)[] = [];
    sink.select = (device: string) =>
      new Promise<void>((resolve, reject) => {
        sink.selected.push(device);
        answers.push((fail) => (fail ? reject(new Error(device)) : resolve()));
      });
    h.change({ outputDevice: "a" });
    h.change({ outputDevice: "b" });
    answers[1](false);
    answers[0](true);
    await settle();
    expect(h.session.state.outputError).toBe("");
  });
});
