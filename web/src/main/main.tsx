import { render } from "preact";
import "@fontsource-variable/nunito";
import "./styles/main.css";
import { PageRoot } from "./shell/pageRoot";

const root = document.getElementById("root");
if (root) render(<PageRoot />, root);
