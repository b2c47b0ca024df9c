import { render } from "preact";
import "../shared/fonts";
import "./styles/main.css";
import { loadVoiceModule } from "../load/voiceModule";
import { PageRoot } from "./shell/pageRoot";

declare global {
  interface Window {
    morvastPages?: { loadVoiceModule: typeof loadVoiceModule };
  }
}

// The shell opens live rooms and calls by code through the loader; the handle lets the page's
// own browser checks open the voice module the same way.
window.morvastPages = { loadVoiceModule };

const root = document.getElementById("root");
if (root) render(<PageRoot />, root);
