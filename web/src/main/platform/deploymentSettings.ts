// Deployment values the pages use. The page build sets them from the deployment settings.
declare const __MORVAST_DEPLOYMENT__: {
  makerSite: string;
  supportEmail: string;
  steamStoreHost: string;
  steamCommunityHost: string;
};

export const { makerSite, supportEmail, steamStoreHost, steamCommunityHost } = __MORVAST_DEPLOYMENT__;

export function communityProfileAddress(path: string): string {
  return `https://${steamCommunityHost}/${path}/`;
}
