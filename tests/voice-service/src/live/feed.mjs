// The rooms feed as `list` answers it: filtered by game, capacity and purpose, without the caller's own
// room, 50 to a page; a page past the end answers the last one.
export const FEED_PAGE_SIZE = 50;

const wholeAtLeast = (value, least) => Number.isInteger(value) && value >= least;

export function feedFilters(body) {
  return {
    game: wholeAtLeast(body.game, 1) ? body.game : 0,
    capacity: wholeAtLeast(body.capacity, 2) && body.capacity <= 8 ? body.capacity : 0,
    purpose: typeof body.purpose === "string" ? body.purpose : "",
    page: wholeAtLeast(body.page, 0) ? body.page : undefined,
    exclude: typeof body.exclude === "string" ? body.exclude : undefined,
  };
}

export function feedMatches(room, filters) {
  if (room.key === filters.exclude) return false;
  if (filters.game !== 0 && !room.tags.includes(filters.game)) return false;
  if (filters.capacity !== 0 && room.capacity !== filters.capacity) return false;
  return filters.purpose === "" || room.purposes.includes(filters.purpose);
}

/** {rooms, total, page}; without a page in the request, the first page. */
export function feedPage(rooms, body) {
  const filters = feedFilters(body);
  const matching = rooms.filter((room) => feedMatches(room, filters));
  const last = Math.max(0, Math.ceil(matching.length / FEED_PAGE_SIZE) - 1);
  const page = Math.min(filters.page ?? 0, last);
  const shown = matching.slice(page * FEED_PAGE_SIZE, (page + 1) * FEED_PAGE_SIZE);
  return { rooms: shown, total: matching.length, page };
}

/** The voice channels of the caller's groups: thread id to {names, open, guests}. */
export function groupCalls(channels, isMember) {
  return Object.fromEntries(
    channels
      .filter((channel) => channel.names.length > 0 && isMember(channel.group))
      .map((channel) => [String(channel.group), { names: [...channel.names], open: channel.open, guests: channel.guests }]),
  );
}
