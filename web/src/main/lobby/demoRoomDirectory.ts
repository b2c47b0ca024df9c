import { sharedGames } from "../catalogue/sharedGames";
import { OWN_PERSONA, personas, type Persona, type PersonaId, type PurposeId } from "../catalogue/personas";
import { translate } from "../i18n";
import { defaultRoomFilters, roomKind, roomMatches, type DemoCall, type DemoRoom, type Votes } from "./rooms";

/** A way into a call either yields the call or a message to show. */
export type Outcome<T> = { ok: true; value: T } | { ok: false; message?: string };

export const SPOT_TAKEN = "Место уже заняли";
export const CHECK_ROOM_FORM = "Проверьте название и число мест";
const VOICE_CHANNEL = "Голосовой канал";
const PRIVATE_CALL = "Личный звонок";
const DEMO = "Демо";

export interface RoomFormRecord {
  title: string;
  description: string;
  purposes: readonly PurposeId[];
  tags: readonly number[];
  capacity: number;
}

interface DirectoryEntry {
  key: string;
  title: string;
  description: string;
  capacity: number;
  players: readonly PersonaId[];
  tags: readonly number[];
  purposes: readonly PurposeId[];
}

const LETHAL = 1966720;
const REPO = 3241660;

const directoryRooms: readonly DirectoryEntry[] = [
  {
    key: "horror",
    title: "Хорроры на вечер",
    description: "Ищем ещё двоих, чтобы вместе пугаться",
    capacity: 4,
    players: ["anya", "max"],
    tags: [REPO, LETHAL],
    purposes: ["company"],
  },
  {
    key: "duo",
    title: "Ферма на двоих",
    description: "Построим теплицу и заведём курочек",
    capacity: 2,
    players: ["katya"],
    tags: [413150],
    purposes: ["date"],
  },
  {
    key: "chill",
    title: "Просто поболтать",
    description: "Музыка, игры и истории за день",
    capacity: 8,
    players: ["sasha", "katya", "max"],
    tags: [],
    purposes: ["friend", "meet"],
  },
  {
    key: "party",
    title: "Вечер без рейтинга",
    description: "Собираемся поиграть без спешки",
    capacity: 5,
    players: ["sasha", "ilya"],
    tags: [570, 730],
    purposes: ["company"],
  },
  {
    key: "dig",
    title: "Копаем до утра",
    description: "Пойдём на поиски сокровищ",
    capacity: 4,
    players: ["katya", "sasha"],
    tags: [105600],
    purposes: ["friend"],
  },
  {
    key: "full",
    title: "Последнее место",
    description: "Выбираем игру вместе",
    capacity: 4,
    players: ["ilya", "anya", "max"],
    tags: [LETHAL, REPO],
    purposes: ["teammate"],
  },
  {
    key: "talk",
    title: "Есть кто на связи?",
    description: "Давай знакомиться",
    capacity: 2,
    players: ["ilya"],
    tags: [],
    purposes: ["meet"],
  },
];

const horrorVotes: Votes = { anya: LETHAL, max: REPO, ilya: LETHAL, lera: REPO };

let nextCallId = 1;

/** Every call gets its own identity, so two rooms with the same key are never taken for one another. */
export function newDemoCall(room: DemoRoom, votes: Votes = {}): DemoCall {
  return { id: nextCallId++, room, votes };
}

// Rooms keep their texts in Russian, as written here; `shownRoom` translates them each time they are shown.
function buildRoom(entry: DirectoryEntry): DemoRoom {
  return {
    key: entry.key,
    creator: entry.players[0],
    title: entry.title,
    description: entry.description,
    capacity: entry.capacity,
    purposes: [...entry.purposes],
    players: entry.players.map((id) => personas[id]),
    tags: [...entry.tags],
    open: true,
  };
}

export interface DemoRoomDirectory {
  list(): DemoRoom[];
  join(key: string): Outcome<DemoCall>;
  create(form: RoomFormRecord): Outcome<DemoCall>;
  vote(call: DemoCall, player: string, game: number): Votes;
  leave(): void;
  activeKey(): string | undefined;
}

/** The seven demo rooms and the one active key; the shell holds one for the page's lifetime. */
export function createDemoRoomDirectory(): DemoRoomDirectory {
  let active: string | undefined;
  return {
    list: () => directoryRooms.filter((entry) => entry.key !== active).map(buildRoom),
    join(key) {
      const room = active === undefined ? directoryRooms.find((entry) => entry.key === key) : undefined;
      const built = room && buildRoom(room);
      if (!built || !roomMatches(built, defaultRoomFilters)) return { ok: false, message: SPOT_TAKEN };
      const seated = key === "horror" ? [...built.players, personas.ilya] : [...built.players];
      active = key;
      return { ok: true, value: newDemoCall({ ...built, players: [...seated, personas[OWN_PERSONA]] }, key === "horror" ? horrorVotes : {}) };
    },
    create(form) {
      const title = form.title.trim();
      const capacity = form.capacity;
      if (active !== undefined || title === "" || !Number.isInteger(capacity) || capacity < 2 || capacity > 8) {
        return { ok: false, message: CHECK_ROOM_FORM };
      }
      active = "own";
      const room: DemoRoom = {
        key: "own",
        creator: "lera",
        title,
        description: form.description.trim(),
        capacity,
        purposes: [...form.purposes],
        players: [personas[OWN_PERSONA]],
        tags: [...form.tags],
        open: true,
      };
      return { ok: true, value: newDemoCall(room) };
    },
    vote: (call, player, game) => voteRule(call, player, game),
    leave() {
      active = undefined;
    },
    activeKey: () => active,
  };
}

/** A vote counts only from a player in the room, for a game every player owns. */
export function voteRule(call: DemoCall, player: string, game: number): Votes {
  const seated = call.room.players.some((p) => p.id === player);
  if (!seated || !sharedGames(call.room.players).shared.includes(game)) return call.votes;
  return { ...call.votes, [player]: game };
}

export interface GroupChannel {
  key: string;
  title: string;
  /** The personas in the group's voice channel, in order. */
  channel: readonly PersonaId[];
}

export function groupChannelRoom(group: GroupChannel): DemoCall {
  const players: Persona[] = [...group.channel.map((id) => personas[id]), personas[OWN_PERSONA]];
  return newDemoCall({
    key: `group-${group.key}`,
    creator: group.channel[0] ?? "lera",
    title: group.title,
    capacity: Math.max(4, group.channel.length + 2),
    description: VOICE_CHANNEL,
    purposes: [],
    players,
    open: false,
    tags: [],
  });
}

export function directCallRoom(persona: PersonaId): DemoCall {
  return newDemoCall({
    key: `direct-${persona}`,
    creator: "lera",
    title: personas[persona].name,
    description: `${PRIVATE_CALL} · ${DEMO}`,
    capacity: 2,
    purposes: [],
    open: false,
    players: [personas[OWN_PERSONA], personas[persona]],
    tags: [],
  });
}

/**
 * The room as the views show it, in the current language: the built-in rooms', groups' and personas'
 * texts translated, an own room's words as the user typed them.
 */
export function shownRoom(room: DemoRoom): DemoRoom {
  const kind = roomKind(room.key);
  if (kind === "own") return room;
  const description = kind === "direct" ? `${translate(PRIVATE_CALL)} · ${translate(DEMO)}` : translate(room.description);
  return { ...room, title: translate(room.title), description };
}
