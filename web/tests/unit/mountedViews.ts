// Views rendered into hosts of their own in the test document, and taken down again after a test.
import { render, type ComponentChildren } from "preact";
import { act } from "preact/test-utils";

const hosts: HTMLElement[] = [];

export function mount(view: ComponentChildren): HTMLElement {
  const host = document.createElement("div");
  document.body.append(host);
  hosts.push(host);
  act(() => render(view, host));
  return host;
}

// Unmounts every view mounted since the last call, so that their effects end with the test.
export function unmountAll() {
  for (const host of hosts.splice(0)) act(() => render(null, host));
}

// Lets pending promise callbacks run and their renders land.
export const settle = () => act(() => new Promise<void>((done) => setTimeout(done, 0)));

// jsdom has no modal dialogs; the browser tests drive the real ones.
export function stubModalDialogs() {
  HTMLDialogElement.prototype.showModal ??= function (this: HTMLDialogElement) {
    this.setAttribute("open", "");
  };
  HTMLDialogElement.prototype.close ??= function (this: HTMLDialogElement) {
    this.removeAttribute("open");
  };
}
