// What a test does to the service from outside the pages: ring someone, end a ring, expire a room code.
export function liveControls(store) {
  return {
    /** A ring from one player to another, as if the first had dialled; answers the ring's id. */
    ring(fromId, toId) {
      return store.rings.start(fromId, toId).id;
    },
    endRing(id) {
      return store.rings.end(id);
    },
    expireRoomCode(code) {
      return store.roomCodes.expire(code);
    },
  };
}
