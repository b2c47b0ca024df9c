export {
  PREFERENCE_DEFAULTS,
  deviceOf,
  languageOf,
  levelOf,
  roomViewOf,
  sizeLimitOf,
  switchedOn,
  themeOf,
  uiLimitOf,
  type Language,
  type PreferenceName,
  type RoomView,
} from "./choices";
export {
  PREFERENCES_EVENT,
  STORAGE_PREFIX,
  readPreference,
  readStored,
  subscribePreferences,
  usePreference,
  writePreference,
} from "./store";
export { useUiScale } from "./uiScale";
