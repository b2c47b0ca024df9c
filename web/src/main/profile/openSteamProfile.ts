import { desktopBridge, hostBridge, invokeCommand } from "../../shared/bridge";
import { communityProfileAddress } from "../platform/deploymentSettings";
import { normalizeSteamPath } from "./profileRecord";

/** Opens the Steam profile the text names; fails when the opening fails; does nothing for a text naming none. */
export async function openSteamProfile(text: string): Promise<void> {
  const path = normalizeSteamPath(text);
  if (!path) return;
  const desktop = desktopBridge();
  if (desktop && typeof desktop.profile === "function") {
    await desktop.profile(path);
  } else if (hostBridge()) {
    await invokeCommand("open_profile", { path });
  } else {
    window.open(communityProfileAddress(path), "_blank", "noopener,noreferrer");
  }
}
