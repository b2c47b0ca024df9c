export type ShellDialog =
  | "recruit"
  | "create"
  | "filters"
  | "games"
  | "appearance"
  | "settings"
  | "switch"
  | "alerts"
  | "profile"
  | "about";

/** Russian titles, translated when read; "about" carries its own title. */
export const dialogTitles: Readonly<Record<Exclude<ShellDialog, "about">, string>> = {
  recruit: "Подобрать тиммейта",
  create: "Создать комнату",
  filters: "Фильтры",
  games: "Выбор игры",
  appearance: "Внешний вид",
  settings: "Настройки",
  switch: "Перейти в другой звонок?",
  alerts: "Уведомления",
  profile: "Профиль",
};
