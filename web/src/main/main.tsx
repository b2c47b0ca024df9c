import { render } from "preact";
import "../shared/fonts";
import "./styles/main.css";
import { PageRoot } from "./shell/pageRoot";

const root = document.getElementById("root");
if (root) render(<PageRoot />, root);
