// What the stand-in voice service remembers: the seeded players, message threads and their posts.
// Codes are compared in upper case, as the pages send them.
import { createRings } from "./live/rings.mjs";
import { createRoomCodes } from "./live/roomCodes.mjs";

export const seededPlayers = Object.freeze([
  { id: "5f1c0de0a1b2c3d4e5f60001", code: "A1B2C3D4E5F60718293A4B5C6D7E8F90", name: "Лера" },
  { id: "5f1c0de0a1b2c3d4e5f60002", code: "B2C3D4E5F60718293A4B5C6D7E8F90A1", name: "Макс", joined: true },
  { id: "5f1c0de0a1b2c3d4e5f60003", code: "C3D4E5F60718293A4B5C6D7E8F90A1B2", name: "Илья" },
  { id: "5f1c0de0a1b2c3d4e5f60004", code: "D4E5F60718293A4B5C6D7E8F90A1B2C3", name: "Кто-то", blocked: true },
]);

export const GROUP_LIMIT = 8;
export const TITLE_LIMIT = 36;
export const TEXT_LIMIT = 1_000;
export const PAGE_SIZE = 50;

export function createStore({ now = () => Math.floor(Date.now() / 1000), tokens, media } = {}) {
  const players = seededPlayers.map((player) => ({ joined: false, blocked: false, ...player }));
  const threads = [];
  let nextThread = 1;
  let nextPost = 1;

  const store = {
    players,
    threads,
    now,
    // Settable by tests: posts one player may store, and the time at or before which posts are gone.
    quota: Infinity,
    cutoff: undefined,
    // The rooms feed's group voice channels, as `list` answers them.
    calls: {},
    feedback: [],
    rings: createRings(),
    roomCodes: createRoomCodes(),
    // The media side: its token registry and its controls (absent in stores made without it).
    tokens,
    media,
    // Live voice rooms by key, and the pair calls' people by pair number.
    liveRooms: new Map(),
    pairs: new Map(),

    playerByCode(code) {
      if (typeof code !== "string") return undefined;
      const wanted = code.toUpperCase();
      return players.find((player) => player.code === wanted);
    },
    player(id) {
      return players.find((player) => player.id === id);
    },
    thread(id) {
      return threads.find((thread) => thread.id === id);
    },
    addThread({ group, title, participants, owner }) {
      const thread = { id: nextThread++, group, title, participants: [...participants], owner, admins: new Set(), version: "", photoVersions: 0, photo: "", posts: [] };
      threads.push(thread);
      return thread;
    },
    addPost(thread, { sender, text, photo, nonce }) {
      const post = { id: nextPost++, sender, text, photo, nonce, created: now(), readers: new Set() };
      thread.posts.push(post);
      return post;
    },
    postsBy(playerId) {
      return threads.reduce((count, thread) => count + thread.posts.filter((post) => post.sender === playerId).length, 0);
    },
    visiblePosts(thread) {
      const cutoff = store.cutoff;
      return typeof cutoff === "number" ? thread.posts.filter((post) => post.created > cutoff) : thread.posts;
    },
  };
  return store;
}
