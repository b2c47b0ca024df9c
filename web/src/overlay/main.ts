import { createChannel, hostBridge, invokeCommand } from "../shared/bridge";
import "../shared/fonts";
import "./overlay.css";
import { createRosterDrawing } from "./roster";

interface HudHook {
  listen?: (receiver: (message: unknown) => void) => void;
}

declare global {
  interface Window {
    morvastHud?: HudHook;
  }
}

const root = document.getElementById("root");
if (root) {
  const drawRoster = createRosterDrawing(root);
  const hud = window.morvastHud;
  if (hud && typeof hud.listen === "function") {
    hud.listen(drawRoster);
  } else if (hostBridge()) {
    const channel = createChannel(drawRoster);
    // The command's outcome tells the page nothing it could act on.
    invokeCommand("bind_overlay", { channel }).catch(() => {});
  }
}
