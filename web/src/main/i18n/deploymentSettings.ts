// Deployment values the pages show; they match the build's deployment settings.
export const supportEmail = "support@morvast.app";
export const steamCommunityHost = "steamcommunity.com";
