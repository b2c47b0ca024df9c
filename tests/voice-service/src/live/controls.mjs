// What a test does to the service from outside the pages: ring someone, end a ring, expire a room code,
// close a room.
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
    /** The room ends for everyone in it: seats, tokens and its media room go. */
    closeRoom(key) {
      const room = store.liveRooms.get(key);
      if (!room) return false;
      for (const seat of room.seats) store.tokens.revoke(seat.token);
      store.liveRooms.delete(key);
      store.media?.closeRoom(key);
      return true;
    },
  };
}
