import { steamCommunityHost } from "../i18n";

// Deployment values the pages need for plain-browser routes; they match the build's deployment settings.
export const makerSite = "https://morvast.app";

export function communityProfileAddress(path: string): string {
  return `https://${steamCommunityHost}/${path}/`;
}
