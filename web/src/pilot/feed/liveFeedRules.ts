// The live feed's own rules: what it shows of the rooms the session hands in, and how its filters move.
import type { PurposeId } from "../../main/catalogue/personas";
import type { LiveRoom } from "../session/records";
import { DEFAULT_FILTERS, type BrowseFilters } from "../session/sessionState";

/** {game (0 = all), capacity (0 = any), purpose (empty = any), page (0-based table page)}. */
export type LiveFilters = BrowseFilters;
export const defaultLiveFilters = DEFAULT_FILTERS;

/** Applied on every render, whatever the service already filtered. */
export function liveRoomMatches(room: LiveRoom, filters: LiveFilters): boolean {
  if (filters.game !== 0 && !room.tags.includes(filters.game)) return false;
  if (filters.purpose !== "" && !room.purposes.includes(filters.purpose as PurposeId)) return false;
  return filters.capacity === 0 || filters.capacity === room.capacity;
}

/** The rooms the feed lists: never the room of the running call, then the filters. */
export function feedRooms(rooms: readonly LiveRoom[], filters: LiveFilters, currentKey?: string): LiveRoom[] {
  return rooms.filter((room) => room.key !== currentKey && liveRoomMatches(room, filters));
}

/** Every filter change but paging starts again from the first page. */
export function changeFilters(filters: LiveFilters, change: Partial<Omit<LiveFilters, "page">>): LiveFilters {
  return { ...filters, ...change, page: 0 };
}

/** The page a `list` reply names wins over the one asked for (the list may have shrunk meanwhile). */
export function adoptReplyPage(filters: LiveFilters, replyPage: unknown): LiveFilters {
  if (typeof replyPage !== "number" || !Number.isInteger(replyPage) || replyPage < 0) return filters;
  return replyPage === filters.page ? filters : { ...filters, page: replyPage };
}

/** The filters dialog's button shows pressed for these; the game has its own menu. */
export function liveFiltersActive(filters: LiveFilters): boolean {
  return filters.capacity !== 0 || filters.purpose !== "";
}

/** The front card: the one last selected while it is still listed, else the first. */
export function frontCardIndex(rooms: readonly LiveRoom[], frontKey: string | undefined): number {
  const index = frontKey === undefined ? -1 : rooms.findIndex((room) => room.key === frontKey);
  return Math.max(0, index);
}

export type EmptyCardText = { heading: string; text: string; resetFilters: boolean; allGames: boolean };

export function emptyCardText(filters: LiveFilters, browsing: boolean): EmptyCardText {
  return {
    heading: filters.game !== 0 ? "По этой игре мест пока нет" : "Открытых комнат пока нет",
    text: browsing
      ? "Вы остаётесь в звонке. Новые комнаты появятся здесь автоматически."
      : "Создайте свою комнату. Она появится у других участников теста, когда вы подключитесь.",
    resetFilters: liveFiltersActive(filters),
    allGames: filters.game !== 0,
  };
}
