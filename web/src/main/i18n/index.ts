export {
  PREFERENCES_EVENT,
  PREFERENCE_DEFAULTS,
  STORAGE_PREFIX,
  applyUiScale,
  deviceOf,
  languageOf,
  levelOf,
  preference,
  readPreference,
  readStored,
  roomViewOf,
  sizeLimitOf,
  subscribePreferences,
  switchedOn,
  themeOf,
  uiLimitOf,
  writePreference,
  type Language,
  type PreferenceName,
  type RoomView,
} from "./preferences";
export { currentLanguage, translate } from "./translate";
export { BLOCKED_ACCESS_TEXT, STEAM_LINK_ERROR } from "./table";
export { steamCommunityHost, supportEmail } from "../platform/deploymentSettings";
