// Deployment values the pages use. The page build sets them from the deployment settings.
declare const __MORVAST_DEPLOYMENT__: { makerSite: string; supportEmail: string; steamCommunityHost: string };

export const { makerSite, supportEmail, steamCommunityHost } = __MORVAST_DEPLOYMENT__;

export function communityProfileAddress(path: string): string {
  return `https://${steamCommunityHost}/${path}/`;
}
