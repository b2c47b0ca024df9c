import { steamCommunityHost, translate } from "../i18n";
import { usePreference } from "../preferences";
import { isCatalogueGame } from "../catalogue/games";
import { OWN_PERSONA, personas } from "../catalogue/personas";
import { WELCOME_KEY, isAdultAge, parseWelcomeRecord } from "../welcome/welcomeRecord";

export interface ProfileRecord {
  name: string;
  age: number;
  country: string;
  about: string;
  likes: number[];
  steam: string;
}

export const PROFILE_KEY = "profile.v1";

export const PROFILE_LIMITS = { text: 2000, name: 18, country: 36, about: 240, likes: 14, steamField: 140 } as const;

const STEAM_PATH = /^(?:profiles\/\d{17}|id\/[A-Za-z0-9_-]{2,64})$/;
const STEAM_ID = /^\d{17}$/;

/** The Steam profile path a link or SteamID64 names, or "" when it names none. */
export function normalizeSteamPath(text: string): string {
  let rest = text.trim();
  const prefix = `https://${steamCommunityHost}/`;
  if (rest.slice(0, prefix.length).toLowerCase() === prefix.toLowerCase()) rest = rest.slice(prefix.length);
  if (rest.endsWith("/")) rest = rest.slice(0, -1);
  if (STEAM_ID.test(rest)) return `profiles/${rest}`;
  return STEAM_PATH.test(rest) ? rest : "";
}

function isText(value: unknown, limit: number): value is string {
  return typeof value === "string" && value.length <= limit;
}

/**
 * The profile in a text, or null. The record is rebuilt from its six fields, so nothing else that arrived with
 * it (another participant's metadata included) travels further.
 */
export function parseProfile(text: string | null | undefined): ProfileRecord | null {
  if (typeof text !== "string" || text === "" || text.length > PROFILE_LIMITS.text) return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed)) return null;
  const { name, age, country, about, likes, steam } = parsed as Record<string, unknown>;
  if (!isText(name, PROFILE_LIMITS.name) || name.trim() === "") return null;
  if (!isAdultAge(age)) return null;
  if (!isText(country, PROFILE_LIMITS.country) || !isText(about, PROFILE_LIMITS.about)) return null;
  if (!Array.isArray(likes) || likes.length > PROFILE_LIMITS.likes || !likes.every(isCatalogueGame)) return null;
  if (typeof steam !== "string" || (steam !== "" && normalizeSteamPath(steam) === "")) return null;
  return { name, age, country, about, likes: [...likes], steam };
}

/** Members in the order the editor writes them. */
export function profileText(record: ProfileRecord): string {
  const { name, age, country, about, likes, steam } = record;
  return JSON.stringify({ name, age, country, about, likes, steam });
}

const DEFAULT_AGE = personas[OWN_PERSONA].age;

export function defaultProfile(): ProfileRecord {
  return { name: translate(personas[OWN_PERSONA].name), age: DEFAULT_AGE, country: "", about: "", likes: [], steam: "" };
}

export interface LocalProfile {
  bio: ProfileRecord;
  saved: ProfileRecord | null;
  /** Throws when the storage refuses the write; what was stored before stays. */
  save: (record: ProfileRecord) => void;
}

/** Pure core of the local profile: the views always take the welcome record's age. */
export function profileFrom(profileStored: string | null, welcomeStored: string | null): Omit<LocalProfile, "save"> {
  const age = parseWelcomeRecord(welcomeStored)?.age ?? DEFAULT_AGE;
  const stored = parseProfile(profileStored);
  const saved = stored && { ...stored, age };
  return { saved, bio: saved ?? { ...defaultProfile(), age } };
}

/** The local user's profile, bound to its stored record and to the welcome record. */
export function useLocalProfile(): LocalProfile {
  const [profileStored, write] = usePreference(PROFILE_KEY);
  const [welcomeStored] = usePreference(WELCOME_KEY);
  return { ...profileFrom(profileStored, welcomeStored), save: (record) => write(profileText(record)) };
}
