// Live voice rooms of the /rooms route: join, create (also a group's voice channel), ready, state, leave,
// list, and the call view's actions say, publish, access, rate and report, each answering with the room as
// the caller sees it. Rules of this service: one seat per player at a time (`busy`), names unique in a room
// (`name`), only the owner manages (`owner`), a seat that is gone answers `gone`.
import { randomBytes } from "node:crypto";
import { caller, refuse } from "../refusal.mjs";

const TITLE_LIMIT = 36;
const DESCRIPTION_LIMIT = 240;
const SAY_LIMIT = 300;
const NOTE_LIMIT = 300;
const PURPOSES = new Set(["teammate", "company", "friend", "date", "meet"]);
const genders = new Set(["male", "female", "other", "private"]);

const randomId = (bytes) => randomBytes(bytes).toString("hex");

export function requireWelcome(body) {
  if (!(Number.isInteger(body.age) && body.age >= 18 && body.age <= 99 && genders.has(body.gender))) refuse("age");
}

function seatOf(store, player) {
  for (const room of store.liveRooms.values()) {
    const seat = room.seats.find((s) => s.player === player.id);
    if (seat) return { room, seat };
  }
  return undefined;
}

/** The room and seat a grant names; a seat that is no longer there is `gone`. */
export function granted(store, body) {
  const player = caller(store, body);
  const room = typeof body.key === "string" ? store.liveRooms.get(body.key) : undefined;
  const seat = room?.seats.find((s) => s.uid === body.uid && s.player === player.id);
  if (!room || !seat) refuse("gone");
  return { player, room, seat };
}

function ratingOf(record) {
  return record.count === 0 ? null : Math.round((record.sum / record.count) * 100) / 100;
}

/** The room record as `uid` sees it. */
export function roomView(room, uid) {
  return {
    key: room.key,
    title: room.title,
    description: room.description,
    tags: [...room.tags],
    purposes: [...room.purposes],
    capacity: room.capacity,
    players: room.seats.map((seat) => ({ id: seat.uid, name: seat.name, rating: ratingOf(seat.rating), reviews: seat.rating.count })),
    creator: room.seats.some((seat) => seat.uid === room.creator) ? room.creator : null,
    owner: room.owner,
    canManage: room.owner === uid,
    canInvite: room.owner === uid || room.open,
    open: room.open,
    ...(room.group !== undefined ? { group: room.group } : {}),
    ...(room.direct ? { direct: room.direct } : {}),
    votes: { ...room.votes },
    ...(room.randomGame !== undefined ? { randomGame: room.randomGame } : {}),
    messages: room.messages.map((message) => ({ ...message })),
  };
}

function readForm(body) {
  const title = typeof body.title === "string" ? body.title.trim() : "";
  const description = typeof body.description === "string" ? body.description.trim() : "";
  const capacity = body.capacity;
  const tags = Array.isArray(body.tags) ? body.tags : [];
  const purposes = Array.isArray(body.purposes) ? body.purposes : [];
  if (title === "" || title.length > TITLE_LIMIT || description.length > DESCRIPTION_LIMIT) refuse("invalid", 400);
  if (!Number.isInteger(capacity) || capacity < 2 || capacity > 8) refuse("invalid", 400);
  if (tags.length > 2 || !tags.every((tag) => Number.isInteger(tag) && tag >= 0 && tag <= 0xffffffff)) refuse("invalid", 400);
  if (!purposes.every((purpose) => PURPOSES.has(purpose))) refuse("invalid", 400);
  return { title, description, capacity, tags: [...tags], purposes: [...new Set(purposes)] };
}

export function newRoom(store, fields) {
  const room = { key: `r${randomId(6)}`, creator: "", owner: "", open: false, votes: {}, messages: [], seats: [], nextMessage: 1, ...fields };
  store.liveRooms.set(room.key, room);
  return room;
}

/** Seats the player and mints the media token; the grant is { key, uid, token }. */
export function seat(store, room, player, name) {
  if (seatOf(store, player)) refuse("busy");
  if (room.seats.length >= room.capacity) refuse("full");
  if (room.seats.some((s) => s.name.toLowerCase() === name.toLowerCase())) refuse("name");
  const uid = `u${randomId(6)}`;
  const token = store.tokens.issue({ room: room.key, identity: uid, name });
  room.seats.push({ uid, player: player.id, name, token, ready: false, rating: { sum: 0, count: 0 } });
  if (room.creator === "") room.creator = uid;
  if (room.owner === "") room.owner = uid;
  return { key: room.key, uid, token };
}

export function nameOf(body) {
  const name = typeof body.name === "string" ? body.name.trim() : "";
  if (name === "" || name.length > 18) refuse("invalid", 400);
  return name;
}

function unseat(store, room, seatRecord) {
  room.seats = room.seats.filter((s) => s !== seatRecord);
  store.tokens.revoke(seatRecord.token);
  store.media?.dropSocket(seatRecord.uid, room.key);
  if (room.seats.length === 0) {
    store.liveRooms.delete(room.key);
    store.media?.closeRoom(room.key);
    return;
  }
  if (room.owner === seatRecord.uid) room.owner = room.seats[0].uid;
}

function groupMember(store, player, group) {
  const thread = store.thread(group);
  return thread !== undefined && thread.group && thread.participants.includes(player.id);
}

function target(room, body, own) {
  const found = room.seats.find((s) => s.uid === body.target);
  if (!found || found === own) refuse("invalid", 400);
  return found;
}

function channels(store) {
  const calls = {};
  for (const room of store.liveRooms.values()) {
    if (room.group === undefined) continue;
    calls[String(room.group)] = { names: room.seats.map((s) => s.name), open: room.open, guests: room.seats.filter((s) => !groupMember(store, { id: s.player }, room.group)).length };
  }
  return { ...store.calls, ...calls };
}

export const voiceRoomActions = {
  join({ store, body }) {
    const player = caller(store, body);
    requireWelcome(body);
    const name = nameOf(body);
    if (typeof body.key !== "string") refuse(typeof body.roomCode === "string" ? "roomCode" : "closed");
    const room = store.liveRooms.get(body.key);
    if (!room) refuse("closed");
    if (!room.open && !(room.group !== undefined && groupMember(store, player, room.group))) refuse("closed");
    return seat(store, room, player, name);
  },
  create({ store, body }) {
    const player = caller(store, body);
    requireWelcome(body);
    const name = nameOf(body);
    if (body.group !== undefined) {
      if (!Number.isInteger(body.group) || !groupMember(store, player, body.group)) refuse("invalid", 400);
      const existing = [...store.liveRooms.values()].find((room) => room.group === body.group);
      if (existing) return seat(store, existing, player, name);
      const thread = store.thread(body.group);
      const room = newRoom(store, { title: thread.title, description: "", capacity: 8, tags: [], purposes: [], group: body.group });
      return seatOrDrop(store, room, player, name);
    }
    const room = newRoom(store, { ...readForm(body), open: true });
    return seatOrDrop(store, room, player, name);
  },
  ready({ store, body }) {
    const { room, seat: own } = granted(store, body);
    own.ready = true;
    return { room: roomView(room, own.uid) };
  },
  state({ store, body }) {
    const { room, seat: own } = granted(store, body);
    return { room: roomView(room, own.uid) };
  },
  leave({ store, body }) {
    const { room, seat: own } = granted(store, body);
    unseat(store, room, own);
    return {};
  },
  list({ store, body }) {
    caller(store, body);
    const rooms = [...store.liveRooms.values()].filter((room) => room.open && room.key !== body.exclude && room.direct === undefined);
    return { rooms: rooms.map((room) => roomView(room, "")), total: rooms.length, page: 0, calls: channels(store) };
  },
  say({ store, body }) {
    const { room, seat: own } = granted(store, body);
    const text = typeof body.text === "string" ? body.text.trim() : "";
    if (text === "" || text.length > SAY_LIMIT) refuse("invalid", 400);
    room.messages.push({ id: room.nextMessage++, name: own.name, text });
    return { room: roomView(room, own.uid) };
  },
  publish({ store, body }) {
    const { room, seat: own } = granted(store, body);
    if (room.owner !== own.uid) refuse("owner");
    const form = readForm(body);
    if (form.capacity < room.seats.length) refuse("invalid", 400);
    Object.assign(room, form, { open: true });
    return { room: roomView(room, own.uid) };
  },
  access({ store, body }) {
    const { room, seat: own } = granted(store, body);
    if (room.owner !== own.uid) refuse("owner");
    if (typeof body.open !== "boolean") refuse("invalid", 400);
    room.open = body.open;
    return { room: roomView(room, own.uid) };
  },
  rate({ store, body }) {
    const { room, seat: own } = granted(store, body);
    const other = target(room, body, own);
    if (!Number.isInteger(body.stars) || body.stars < 1 || body.stars > 5) refuse("invalid", 400);
    other.rating.sum += body.stars;
    other.rating.count += 1;
    return { room: roomView(room, own.uid) };
  },
  report({ store, body }) {
    const { player, room, seat: own } = granted(store, body);
    const other = target(room, body, own);
    const tags = Array.isArray(body.tags) ? body.tags.filter((tag) => typeof tag === "string") : [];
    const note = typeof body.note === "string" ? body.note : "";
    if (tags.length === 0 || note.length > NOTE_LIMIT) refuse("invalid", 400);
    store.feedback.push({ from: player.id, kind: "report", person: other.player, tags, note });
    return { room: roomView(room, own.uid) };
  },
};

// A new room whose first seat is refused (the player is seated elsewhere) is not left behind empty.
export function seatOrDrop(store, room, player, name) {
  try {
    return seat(store, room, player, name);
  } catch (error) {
    store.liveRooms.delete(room.key);
    throw error;
  }
}
