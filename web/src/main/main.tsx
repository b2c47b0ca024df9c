import { render } from "preact";
import { PageRoot } from "./shell/pageRoot";

const root = document.getElementById("root");
if (root) render(<PageRoot />, root);
