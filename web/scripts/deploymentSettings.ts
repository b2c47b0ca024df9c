// The deployment settings the pages use: the defaults in config/settings.cmake, each replaced by the
// environment variable of the same name (the native build passes its configured values that way).
import { readFileSync } from "node:fs";
import { resolve } from "node:path";

export interface DeploymentSettings {
  makerSite: string;
  supportEmail: string;
  steamStoreHost: string;
  steamCommunityHost: string;
}

const variables: Record<keyof DeploymentSettings, string> = {
  makerSite: "MORVAST_MAKER_SITE",
  supportEmail: "MORVAST_SUPPORT_EMAIL",
  steamStoreHost: "MORVAST_STEAM_STORE_HOST",
  steamCommunityHost: "MORVAST_STEAM_COMMUNITY_HOST",
};

/** The quoted default of every `set(MORVAST_... "value" CACHE ...)` line. */
export function cmakeDefaults(text: string): Map<string, string> {
  const found = new Map<string, string>();
  for (const match of text.matchAll(/^\s*set\(\s*(MORVAST_\w+)\s+"([^"]*)"\s+CACHE\b/gm)) found.set(match[1], match[2]);
  return found;
}

export function deploymentSettings(settingsText: string, env: Record<string, string | undefined>): DeploymentSettings {
  const defaults = cmakeDefaults(settingsText);
  const value = (name: string) => {
    const given = env[name] ?? defaults.get(name);
    if (!given) throw new Error(`Deployment setting ${name} is empty or missing from config/settings.cmake`);
    return given;
  };
  return {
    makerSite: value(variables.makerSite),
    supportEmail: value(variables.supportEmail),
    steamStoreHost: value(variables.steamStoreHost),
    steamCommunityHost: value(variables.steamCommunityHost),
  };
}

export const settingsFile = resolve(__dirname, "../../config/settings.cmake");

export function readDeploymentSettings(env: Record<string, string | undefined> = process.env): DeploymentSettings {
  return deploymentSettings(readFileSync(settingsFile, "utf8"), env);
}
