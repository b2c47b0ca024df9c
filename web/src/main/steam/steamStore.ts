// Opening a game's store page, and the demo's stand-in for the recently played games.
import { callCommand } from "../../shared/bridge";
import { demoRecentGames } from "../catalogue/games";
import { storeAppAddress } from "../platform/deploymentSettings";

export const steamStore = {
  recent(): readonly number[] {
    return demoRecentGames;
  },
  /** Resolves when the page was opened; rejects with the command's error. */
  async store(appId: number): Promise<void> {
    await callCommand<unknown>({
      command: "open_store",
      args: { appId },
      desktop: { method: "store", args: [appId] },
      browser: () => {
        window.open(storeAppAddress(appId), "_blank", "noopener,noreferrer");
      },
    });
  },
};
