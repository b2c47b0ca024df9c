export { currentLanguage, editedOrSource, translate } from "./translate";
export { BLOCKED_ACCESS_TEXT, STEAM_LINK_ERROR } from "./table";
export { steamCommunityHost, supportEmail } from "../platform/deploymentSettings";
