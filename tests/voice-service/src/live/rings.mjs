// Direct calls: one ring per person at a time. The service ends an unanswered ring itself, before the
// pages' own 32-second limit; an answered ring opens a direct room of two, joined by its id.
import { randomBytes } from "node:crypto";
import { caller, refuse } from "../refusal.mjs";

export const RING_TIMEOUT_MS = 25_000;
/** How long an answered ring stays readable, so the caller's next poll sees the answer. */
export const ANSWERED_KEEP_MS = 30_000;
/** The least time between two dials of one caller. */
export const DIAL_GAP_MS = 3_000;

export function createRings({ nowMs = () => Date.now(), timeoutMs = RING_TIMEOUT_MS } = {}) {
  const rings = [];
  const lastDial = new Map();
  const directRooms = new Map();

  const live = (ring) => {
    const age = nowMs() - (ring.accepted ? ring.acceptedAt : ring.created);
    return !ring.ended && age < (ring.accepted ? ANSWERED_KEEP_MS : timeoutMs);
  };
  const ringOf = (playerId) => rings.find((ring) => live(ring) && (ring.from === playerId || ring.to === playerId));

  return {
    rings,
    directRooms,
    ringOf,
    /** The ring as one party sees it. */
    view(ring, playerId, players) {
      const incoming = ring.to === playerId;
      const other = players(incoming ? ring.from : ring.to);
      return { id: ring.id, name: other?.name ?? "", incoming, accepted: ring.accepted };
    },
    start(fromId, toId) {
      const ring = { id: `direct-${randomBytes(8).toString("hex")}`, from: fromId, to: toId, created: nowMs(), accepted: false, acceptedAt: 0, ended: false };
      rings.push(ring);
      lastDial.set(fromId, ring.created);
      return ring;
    },
    dialedRecently(playerId) {
      const last = lastDial.get(playerId);
      return last !== undefined && nowMs() - last < DIAL_GAP_MS;
    },
    accept(ring) {
      ring.accepted = true;
      ring.acceptedAt = nowMs();
      directRooms.set(ring.id, { id: ring.id, members: [ring.from, ring.to] });
    },
    end(id) {
      const ring = rings.find((r) => r.id === id && !r.ended);
      if (!ring) return false;
      ring.ended = true;
      return true;
    },
    /** The caller in the call's room has read the answer: the ring is over, both lines free again. */
    callerJoined(directId, playerId) {
      const ring = rings.find((r) => r.id === directId && r.accepted && !r.ended);
      if (ring?.from === playerId) ring.ended = true;
    },
    /** Whether the player may enter the direct room of that id. */
    admits(directId, playerId) {
      return directRooms.get(directId)?.members.includes(playerId) ?? false;
    },
  };
}

function ringReply(store, ring, player) {
  return ring ? { ring: store.rings.view(ring, player.id, (id) => store.player(id)) } : {};
}

const directIdOf = (body) => (typeof body.directId === "string" ? body.directId : refuse("invalid"));

export const ringActions = {
  ringState({ store, body }) {
    const player = caller(store, body);
    return ringReply(store, store.rings.ringOf(player.id), player);
  },
  dial({ store, body }) {
    const player = caller(store, body);
    const target = typeof body.person === "string" ? store.player(body.person) : undefined;
    if (!target || target.id === player.id || target.blocked) refuse("unavailable");
    if (store.rings.dialedRecently(player.id)) refuse("slowDial");
    if (store.rings.ringOf(player.id) || store.rings.ringOf(target.id)) refuse("lineBusy");
    return ringReply(store, store.rings.start(player.id, target.id), player);
  },
  answer({ store, body }) {
    const player = caller(store, body);
    const directId = directIdOf(body);
    const ring = store.rings.ringOf(player.id);
    if (!ring || ring.id !== directId || ring.to !== player.id || ring.accepted) refuse("callEnded");
    store.rings.accept(ring);
    return ringReply(store, ring, player);
  },
  hangup({ store, body }) {
    const player = caller(store, body);
    const directId = directIdOf(body);
    const ring = store.rings.ringOf(player.id);
    if (ring && ring.id === directId && !ring.accepted) store.rings.end(ring.id);
    return {};
  },
};
