// The pure rules of interest matching: which recent games are in force, which rooms show, the notice and its buttons.
import { demoRecentGames } from "../catalogue/games";
import { rankRoomsByInterest, type InterestRoom, type RecentGames } from "./recentGames";

export type InterestState = "unlinked" | "private" | "hidden" | "missing" | "error" | "loading" | "noHistory" | "noMatch";

/** Russian texts, translated when shown; the loading notice has no body. */
export const interestNotices: Readonly<Record<InterestState, { title: string; body: string }>> = {
  unlinked: { title: "Добавьте профиль Steam", body: "Укажите ссылку Steam или SteamID64 в профиле MORVAST." },
  private: {
    title: "Профиль Steam скрыт",
    body: "Подбор по интересам недоступен. В настройках приватности Steam откройте «Мой профиль» и «Доступ к игровой информации».",
  },
  hidden: {
    title: "Игры Steam не видны",
    body: "Steam не показывает игры. Проверьте «Доступ к игровой информации» в настройках приватности Steam и наличие недавних игр.",
  },
  missing: { title: "Профиль Steam не найден", body: "Проверьте ссылку Steam или SteamID64 в профиле MORVAST." },
  error: { title: "Не удалось получить игры", body: "Проверьте подключение и повторите запрос к Steam." },
  loading: { title: "Проверяем недавние игры…", body: "" },
  noHistory: { title: "Пока нет недавних игр", body: "Отметьте предпочитаемые игры в профиле MORVAST." },
  noMatch: { title: "Совпадений пока нет", body: "Среди этих комнат нет ваших недавних или предпочитаемых игр." },
};

export interface FetchRecord {
  path: string;
  attempt: number;
  data: RecentGames;
}

export type RecentInForce = number[] | InterestState;

export function recentInForce(example: boolean, path: string, fetched: FetchRecord | undefined, attempt: number): RecentInForce {
  if (example && path === "") return demoRecentGames.slice(0, 3);
  if (path === "") return "unlinked";
  return fetched && fetched.path === path && fetched.attempt === attempt ? fetched.data : "loading";
}

export interface InterestView<R extends InterestRoom> {
  list: R[];
  notice: InterestState | undefined;
  /** Room key to the games it matched: its recent ones, else its liked ones. */
  reason: Map<string, number[]>;
  /** Russian reason label of a room, or undefined. */
  label: (room: R) => string | undefined;
}

export function interestView<R extends InterestRoom>(
  rooms: readonly R[],
  inForce: boolean,
  recent: RecentInForce,
  likes: readonly number[],
): InterestView<R> {
  const reason = new Map<string, number[]>();
  const label = (room: R) => {
    const games = reason.get(room.key);
    if (!games || !Array.isArray(recent)) return undefined;
    return games.some((game) => recent.includes(game)) ? "Вы недавно играли" : "В ваших предпочтениях";
  };
  if (!inForce) return { list: [...rooms], notice: undefined, reason, label };
  if (!Array.isArray(recent)) return { list: [], notice: recent, reason, label };
  const matches = rankRoomsByInterest(rooms, recent, likes);
  for (const match of matches) reason.set(match.room.key, match.recent.length > 0 ? match.recent : match.liked);
  const notice =
    recent.length === 0 && likes.length === 0 ? "noHistory" : rooms.length > 0 && matches.length === 0 ? "noMatch" : undefined;
  return { list: matches.map((match) => match.room), notice, reason, label };
}

export type NoticeButton = "privacy" | "retry" | "profile" | "general";

export interface NoticeLayout {
  icon: "lock" | "gamepad";
  /** The loading notice shows its title alone. */
  body: boolean;
  buttons: { kind: NoticeButton; gold: boolean }[];
}

export function noticeLayout(state: InterestState, hasPath: boolean): NoticeLayout {
  const locked = state === "private" || state === "hidden";
  const icon = locked ? "lock" : "gamepad";
  if (state === "loading") return { icon, body: false, buttons: [] };
  const buttons: NoticeLayout["buttons"] = [];
  if (locked) buttons.push({ kind: "privacy", gold: true });
  if (hasPath && state !== "missing" && state !== "noHistory" && state !== "noMatch") buttons.push({ kind: "retry", gold: !locked });
  if (!locked) buttons.push({ kind: "profile", gold: !hasPath || state === "missing" || state === "noHistory" });
  buttons.push({ kind: "general", gold: false });
  return { icon, body: true, buttons };
}
