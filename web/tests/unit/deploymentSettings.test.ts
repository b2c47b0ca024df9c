import { describe, expect, it } from "vitest";
import * as pages from "../../src/main/platform/deploymentSettings";
import { cmakeDefaults, deploymentSettings, readDeploymentSettings } from "../../scripts/deploymentSettings";

const settings = `# Deployment settings
set(MORVAST_MAKER_SITE "https://maker.example" CACHE STRING "Base address")
  set( MORVAST_SUPPORT_EMAIL   "help@maker.example" CACHE STRING "Support")
set(MORVAST_STEAM_STORE_HOST "store.example" CACHE STRING "Host")
set(MORVAST_STEAM_COMMUNITY_HOST "community.example" CACHE STRING "Host")
set(MORVAST_PILOT_CA "\${CMAKE_CURRENT_LIST_DIR}/pilot_ca.pem" CACHE FILEPATH "PEM")
set(OTHER_VALUE "x" CACHE STRING "not ours")
# set(MORVAST_VOICE_HOST "commented" CACHE STRING "")
`;

describe("deployment settings for the page build", () => {
  it("reads the quoted defaults of the MORVAST cache entries only", () => {
    const defaults = cmakeDefaults(settings);
    expect(defaults.get("MORVAST_SUPPORT_EMAIL")).toBe("help@maker.example");
    expect(defaults.get("MORVAST_PILOT_CA")).toBe("${CMAKE_CURRENT_LIST_DIR}/pilot_ca.pem");
    expect(defaults.has("OTHER_VALUE")).toBe(false);
    expect(defaults.has("MORVAST_VOICE_HOST")).toBe(false);
  });

  it.each([
    [{}, { makerSite: "https://maker.example", supportEmail: "help@maker.example", steamStoreHost: "store.example", steamCommunityHost: "community.example" }],
    [
      { MORVAST_SUPPORT_EMAIL: "desk@other.example", MORVAST_STEAM_COMMUNITY_HOST: "steam.other.example" },
      { makerSite: "https://maker.example", supportEmail: "desk@other.example", steamStoreHost: "store.example", steamCommunityHost: "steam.other.example" },
    ],
  ])("takes the environment %o over the defaults", (env, expected) => {
    expect(deploymentSettings(settings, env)).toEqual(expected);
  });

  it.each([
    ["missing from the file", settings.replace(/^set\(MORVAST_MAKER_SITE.*$/m, ""), {}],
    ["empty in the environment", settings, { MORVAST_MAKER_SITE: "" }],
  ])("refuses a setting %s", (_, text, env) => {
    expect(() => deploymentSettings(text, env)).toThrow(/MORVAST_MAKER_SITE/);
  });

  it("gives the pages the values of the deployment settings file", () => {
    const { makerSite, supportEmail, steamStoreHost, steamCommunityHost } = pages;
    expect({ makerSite, supportEmail, steamStoreHost, steamCommunityHost }).toEqual(readDeploymentSettings());
    expect(pages.communityProfileAddress("id/lera")).toBe(`https://${steamCommunityHost}/id/lera/`);
  });
});
