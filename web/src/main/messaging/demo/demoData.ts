// The demo messaging's built-in groups and opening messages, and what the user wrote, kept in page storage.
import { isPortraitId } from "../../../shared/avatar";
import { OWN_PERSONA, type PersonaId } from "../../catalogue/personas";
import { readStored, writePreference } from "../../preferences";

export type GroupIcon = "moon" | "ghost" | "sprout" | "swords" | "pickaxe" | "hash";
export type GroupTheme = "violet" | "rose" | "leaf" | "blue" | "amber";
export type Channel = "Общий" | "Сборы";
export const CHANNELS: readonly Channel[] = ["Общий", "Сборы"];

export interface StoredMessage {
  from: PersonaId;
  text: string;
  photo?: string;
  created?: number;
  time: string;
}

export interface DemoGroup {
  key: string;
  title: string;
  icon: GroupIcon;
  theme: GroupTheme;
  members: PersonaId[];
  inChannel: PersonaId[];
  messages: StoredMessage[];
  plan?: string;
}

const say = (from: PersonaId, text: string, time: string): StoredMessage => ({ from, text, time });

export const demoGroups: readonly DemoGroup[] = [
  {
    key: "night",
    title: "Ночная смена",
    icon: "moon",
    theme: "violet",
    members: ["anya", "max", "ilya", "lera"],
    inChannel: ["anya", "max"],
    messages: [
      say("anya", "Кто сегодня на связи?", "19:12"),
      say("max", "Мы с Аней уже в голосовом. Залетай!", "19:15"),
      say("ilya", "Буду через полчаса 👋", "19:17"),
    ],
    plan: "Собираемся к восьми. Выберем игру в звонке.",
  },
  {
    key: "spooky",
    title: "Клуб хорроров",
    icon: "ghost",
    theme: "rose",
    members: ["max", "katya", "lera"],
    inChannel: ["max"],
    messages: [say("katya", "В этот раз в подвал первым идёт Макс 😄", "18:31"), say("max", "Ладно, тогда фонарик мой!", "18:34")],
    plan: "Сегодня в 21:00 — Phasmophobia.",
  },
  {
    key: "farm",
    title: "Садоводы",
    icon: "sprout",
    theme: "leaf",
    members: ["katya", "anya", "lera"],
    inChannel: [],
    messages: [say("katya", "Теплица готова! Что посадим первым?", "17:03"), say("anya", "Клубнику 🍓", "17:06")],
    plan: "На выходных строим мельницу.",
  },
  {
    key: "squad",
    title: "Пати без рейтинга",
    icon: "swords",
    theme: "blue",
    members: ["ilya", "sasha", "lera"],
    inChannel: ["sasha", "ilya"],
    messages: [say("sasha", "Есть время на пару каток?", "16:05"), say("ilya", "Да, я уже тут.", "16:07")],
    plan: "В пятницу в 19:00 играем в Dota 2.",
  },
  {
    key: "mines",
    title: "Шахтёры",
    icon: "pickaxe",
    theme: "amber",
    members: ["sasha", "katya", "max", "lera"],
    inChannel: [],
    messages: [say("max", "Нашёл вход в пещеру!", "15:42"), say("sasha", "Захвати побольше факелов.", "15:51")],
    plan: "Вечером исследуем новый мир в Terraria.",
  },
];

export const demoDirectMessages: readonly StoredMessage[] = [
  say("anya", "Классно вчера поиграли! Повторим?", "19:18"),
  say("max", "Я уже в голосовом 👀", "19:15"),
  say("ilya", "Как насчёт пары каток вечером?", "18:50"),
  say("katya", "Посмотри, как выросла наша ферма!", "17:12"),
  say("sasha", "Спасибо за компанию!", "16:20"),
];

export const DIALOGS_KEY = "demo.dialogs.v1";
export const GROUPS_KEY = "demo.groups";
export const BADGES_KEY = "demo.badges";
export const TITLE_LIMIT = 36;

function readJson(name: string): unknown {
  try {
    return JSON.parse(readStored(name) ?? "null");
  } catch {
    return null;
  }
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function storedObject(name: string): Record<string, unknown> {
  const value = readJson(name);
  return isObject(value) ? value : {};
}

export function parseMessage(value: unknown): StoredMessage | undefined {
  if (!isObject(value) || !isPortraitId(value.from) || typeof value.text !== "string" || typeof value.time !== "string") return undefined;
  if (value.photo !== undefined && typeof value.photo !== "string") return undefined;
  if (value.created !== undefined && !(typeof value.created === "number" && Number.isFinite(value.created))) return undefined;
  return {
    from: value.from,
    text: value.text,
    time: value.time,
    ...(typeof value.photo === "string" && value.photo !== "" ? { photo: value.photo } : {}),
    ...(typeof value.created === "number" ? { created: value.created } : {}),
  };
}

/** The stored threads in recency order (oldest written first); wrong-shaped threads and messages are skipped. */
export function readDialogs(): Map<string, StoredMessage[]> {
  const dialogs = new Map<string, StoredMessage[]>();
  for (const [key, list] of Object.entries(storedObject(DIALOGS_KEY))) {
    if (!Array.isArray(list)) continue;
    dialogs.set(key, list.map(parseMessage).filter((message): message is StoredMessage => message !== undefined));
  }
  return dialogs;
}

/** Writes one thread's list at the end (most recent); every other entry stays exactly as stored. */
export function writeThread(key: string, messages: readonly StoredMessage[]): void {
  const stored = storedObject(DIALOGS_KEY);
  delete stored[key];
  stored[key] = messages;
  writePreference(DIALOGS_KEY, JSON.stringify(stored));
}

export function groupThreadKey(group: string, channel: Channel): string {
  return `${group}/${channel}`;
}

export interface GroupRecord {
  key: string;
  title: string;
  members: PersonaId[];
}

function parseGroupRecord(value: unknown): GroupRecord | undefined {
  if (!isObject(value) || typeof value.key !== "string" || value.key === "" || typeof value.title !== "string") return undefined;
  if (!Array.isArray(value.members) || !value.members.every(isPortraitId)) return undefined;
  return { key: value.key, title: value.title, members: value.members };
}

function storedGroupList(): unknown[] {
  const value = readJson(GROUPS_KEY);
  return Array.isArray(value) ? value : [];
}

export function readGroupRecords(): GroupRecord[] {
  return storedGroupList().map(parseGroupRecord).filter((record): record is GroupRecord => record !== undefined);
}

/** Puts the record first, replacing any record with its key; other entries stay as stored. */
export function saveGroupRecord(record: GroupRecord): void {
  const others = storedGroupList().filter((entry) => !(isObject(entry) && entry.key === record.key));
  writePreference(GROUPS_KEY, JSON.stringify([record, ...others]));
}

const builtInKeys: ReadonlySet<string> = new Set(demoGroups.map((group) => group.key));

/** The user's own groups first (newest first), then the built-in ones with their stored overrides. */
export function allDemoGroups(): DemoGroup[] {
  const records = readGroupRecords();
  const own = records
    .filter((record) => !builtInKeys.has(record.key))
    .map((record): DemoGroup => ({ ...record, icon: "hash", theme: "violet", inChannel: [], messages: [] }));
  const builtIn = demoGroups.map((group) => {
    const override = records.find((record) => record.key === group.key);
    return override ? { ...group, title: override.title, members: override.members } : group;
  });
  return [...own, ...builtIn];
}

export function readBadges(): Record<string, string> {
  const badges: Record<string, string> = {};
  for (const [key, value] of Object.entries(storedObject(BADGES_KEY))) if (typeof value === "string") badges[key] = value;
  return badges;
}

export function writeBadge(group: string, pictureKey: string): void {
  const stored = storedObject(BADGES_KEY);
  stored[group] = pictureKey;
  writePreference(BADGES_KEY, JSON.stringify(stored));
}

/** The lines a thread starts with: the group's messages, its plan in the meetups channel, or the opening message. */
export function openingLines(thread: { group: DemoGroup; channel: Channel } | { persona: PersonaId }): StoredMessage[] {
  if ("persona" in thread) return demoDirectMessages.filter((message) => message.from === thread.persona);
  const { group, channel } = thread;
  if (channel === "Общий") return group.messages;
  return group.plan && group.members[0] ? [say(group.members[0], group.plan, "15:00")] : [];
}

/** Personas of the direct list: the most recently written first, never written ones last in opening order. */
export function directOrder(dialogs: ReadonlyMap<string, unknown>): PersonaId[] {
  const written = [...dialogs.keys()];
  const personasInList = demoDirectMessages.map((message) => message.from);
  const rank = (persona: PersonaId) => written.indexOf(persona);
  return [...personasInList].sort((a, b) => {
    const ra = rank(a);
    const rb = rank(b);
    if (ra === rb) return personasInList.indexOf(a) - personasInList.indexOf(b);
    return rb - ra;
  });
}

export function clockNow(date: Date): string {
  return `${String(date.getHours()).padStart(2, "0")}:${String(date.getMinutes()).padStart(2, "0")}`;
}

export const OWN = OWN_PERSONA;
