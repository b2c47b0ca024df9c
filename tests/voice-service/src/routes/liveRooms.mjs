// The live rooms' own /rooms actions on top of the voice rooms: the vote, the service's random game, room
// codes, the feed's filters and pages, and direct calls with their two-seat rooms. `join` and `list` extend
// the voice rooms' answers.
import { caller, refuse } from "../refusal.mjs";
import { feedPage } from "../live/feed.mjs";
import { ringActions } from "../live/rings.mjs";
import { randomGame, vote } from "../live/roomTalk.mjs";
import { granted, nameOf, newRoom, requireWelcome, roomView, seat, seatOrDrop, voiceRoomActions } from "./voiceRooms.mjs";

export const DIRECT_TITLE = "Личный звонок";

function joinByCode(store, body) {
  const player = caller(store, body);
  requireWelcome(body);
  const name = nameOf(body);
  const key = store.roomCodes.redeem(body.roomCode, (roomKey, inviter) => store.liveRooms.get(roomKey)?.seats.some((s) => s.uid === inviter) ?? false);
  return seat(store, store.liveRooms.get(key), player, name);
}

function joinDirect(store, body) {
  const player = caller(store, body);
  requireWelcome(body);
  const name = nameOf(body);
  if (!store.rings.admits(body.directId, player.id)) refuse("callEnded");
  const existing = [...store.liveRooms.values()].find((room) => room.direct === body.directId);
  const answer = existing
    ? seat(store, existing, player, name)
    : seatOrDrop(store, newRoom(store, { title: DIRECT_TITLE, description: "", capacity: 2, tags: [], purposes: [], direct: body.directId }), player, name);
  store.rings.callerJoined(body.directId, player.id);
  return answer;
}

export const liveRoomActions = {
  join(context) {
    const { store, body } = context;
    if (typeof body.directId === "string") return joinDirect(store, body);
    if (typeof body.key !== "string" && typeof body.roomCode === "string") return joinByCode(store, body);
    return voiceRoomActions.join(context);
  },
  list(context) {
    const answer = voiceRoomActions.list(context);
    return { ...feedPage(answer.rooms, context.body), calls: answer.calls };
  },
  vote({ store, body }) {
    const { room, seat: own } = granted(store, body);
    vote(room, own.uid, body.game);
    return { room: roomView(room, own.uid) };
  },
  random({ store, body }) {
    const { room, seat: own } = granted(store, body);
    randomGame(room);
    return { room: roomView(room, own.uid) };
  },
  inviteRoom({ store, body }) {
    const { room, seat: own } = granted(store, body);
    if (room.direct !== undefined) refuse("invalid", 400);
    if (room.owner !== own.uid && !room.open) refuse("owner");
    if (room.seats.length >= room.capacity) refuse("full");
    return { roomCode: store.roomCodes.issue(room.key, own.uid) };
  },
  ...ringActions,
};
