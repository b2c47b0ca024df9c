import { render } from "preact";
import "../shared/fonts";
import "./overlay.css";

const root = document.getElementById("root");
if (root) render(null, root);
