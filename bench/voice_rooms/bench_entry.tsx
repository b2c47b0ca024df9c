import { render, type VNode } from "preact";
// feed, and the same rooms painted by the demo feed, as cards and as a table.
import { render } from "preact";
import { personas, type Persona } from "../../web/src/main/catalogue/personas";
import type { DemoRoomDirectory } from "../../web/src/main/lobby/demoRoomDirectory";
import { DemoRoomsFeed } from "../../web/src/main/lobby/demoRoomsFeed";
import { defaultRoomFilters, type DemoRoom } from "../../web/src/main/lobby/rooms";
import { DEFAULT_FILTERS } from "../../web/src/pilot/session/voiceSession";
import { LiveRoomsFeed } from "../../web/src/pilot/feed/liveRoomsFeed";
import { readRooms } from "../../web/src/pilot/session/records";

const GAMES = [570, 730, 105600, 648800, 892970, 413150];
const people: Persona[] = Object.values(personas);

/** `count` rooms as the service's `list` reply carries them. */
export function listReply(count: number): Record<string, unknown> {
  const rooms = Array.from({ length: count }, (_, i) => ({
    key: `room-${i}`,
    title: `Комната ${i}`,
    description: i % 3 ? "Ищем напарников на вечер" : "",
    tags: [GAMES[i % GAMES.length], GAMES[(i + 2) % GAMES.length]],
    purposes: ["teammate", "company"],
    capacity: 6,
    players: people.slice(0, 1 + (i % 4)).map((p, n) => ({ id: `u${i}-${n}`, name: p.name, rating: 4.5, reviews: 3 })),
    creator: `u${i}-0`,
    open: true,
    votes: {},
    messages: [],
  }));
  return { rooms, total: count, page: 0 };
}

function demoRooms(count: number): DemoRoom[] {
  return Array.from({ length: count }, (_, i) => ({
    key: `demo-${i}`,
    creator: people[0].id,
    title: `Комната ${i}`,
    description: i % 3 ? "Ищем напарников на вечер" : "",
    capacity: 6,
    purposes: ["teammate", "company"],
    players: people.slice(0, 1 + (i % 4)),
    tags: [GAMES[i % GAMES.length], GAMES[(i + 2) % GAMES.length]],
    open: true,
  }));
}

/** Paints the view in a fresh host and takes it down; answers something of the painted page so nothing is skipped. */
function paintOnce(view: VNode): number {
  const host = document.createElement("div");
  document.body.append(host);
  render(view, host);
  const result = host.getBoundingClientRect().height + host.querySelectorAll("*").length;
  render(null, host);
  host.remove();
  return result;
}

/** Reads the reply and paints the live feed. */
export function paintLive(reply: Record<string, unknown>, table: boolean): number {
  const rooms = readRooms(reply.rooms);
  return paintOnce(
    <LiveRoomsFeed
      rooms={rooms}
      total={typeof reply.total === "number" ? reply.total : rooms.length}
      filters={DEFAULT_FILTERS}
      setFilters={() => {}}
      table={table}
      join={() => {}}
      paused={false}
      browsing={false}
      editProfile={() => {}}
    />,
  );
}

export function paintDemo(count: number, table: boolean): number {
  localStorage.setItem("morvast.view", table ? "table" : "cards");
  const rooms = demoRooms(count);
  const directory = { list: () => rooms } as unknown as DemoRoomDirectory;
  return paintOnce(
    <DemoRoomsFeed
      directory={directory}
      filters={defaultRoomFilters}
      update={() => {}}
      front={0}
      setFront={() => {}}
      join={() => {}}
      profile={() => {}}
      openCreate={() => {}}
      paused={false}
    />,
  );
}
