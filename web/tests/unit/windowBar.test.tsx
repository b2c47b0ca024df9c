import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { mount, unmountAll } from "./mountedViews";

// The bar decides once, at script load, whether it can act on the window.
async function mountBar(invoke: (name: string, args?: Record<string, unknown>) => Promise<unknown>) {
  vi.resetModules();
  const spy = vi.fn(invoke);
  window.__MORVAST_IPC__ = { invoke: spy, Channel: class {}, label: "main" };
  const { WindowBar } = await import("../../src/main/shell/windowBar");
  const host = mount(<WindowBar />);
  const actions = () => spy.mock.calls.map(([, args]) => (args as { action: string }).action);
  return { host, actions };
}

const advance = (ms: number) =>
  act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
const flush = () => advance(0);

// The first import transforms the bar's whole module tree; done once here, outside the tests' time limit,
// so that a busy machine does not time out the first test.
beforeAll(async () => {
  await import("../../src/main/shell/windowBar");
});

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  unmountAll();
  vi.useRealTimers();
  delete window.__MORVAST_IPC__;
  delete window.morvastDesktop;
  document.body.innerHTML = "";
});

describe("WindowBar", () => {
  it("asks for the state 80 ms after it appears and once after a burst of resizing", async () => {
    const { actions } = await mountBar(async () => false);
    await advance(79);
    expect(actions()).toEqual([]);
    await advance(1);
    expect(actions()).toEqual(["state"]);
    for (let i = 0; i < 20; i += 1) {
      window.dispatchEvent(new Event("resize"));
      await advance(50);
    }
    expect(actions()).toEqual(["state"]);
    await advance(30);
    expect(actions()).toEqual(["state", "state"]);
  });

  it("shows the restore form once the state reads maximised, and toggles from the button", async () => {
    let maximized = true;
    const { host } = await mountBar(async (_, args) => {
      if (args?.action === "maximize") maximized = !maximized;
      return maximized;
    });
    const toggle = () => host.querySelectorAll("button")[1];
    expect(toggle().getAttribute("aria-label")).toBe("Развернуть окно");
    await advance(80);
    await flush();
    expect(toggle().getAttribute("aria-label")).toBe("Восстановить окно");
    act(() => toggle().click());
    await flush();
    expect(toggle().getAttribute("aria-label")).toBe("Развернуть окно");
  });

  it("starts a move on a press and toggles on the second press of a double click", async () => {
    const { host, actions } = await mountBar(async () => false);
    const drag = host.querySelector(".windowDrag")!;
    expect(drag.classList.contains("nativeDrag")).toBe(false);
    const press = (detail: number, button = 0) => {
      const event = new MouseEvent("mousedown", { bubbles: true, cancelable: true, detail, button });
      drag.dispatchEvent(event);
      return event.defaultPrevented;
    };
    expect(press(1)).toBe(true);
    expect(press(2)).toBe(true);
    expect(press(1, 2)).toBe(false);
    await flush();
    expect(actions()).toEqual(["drag", "maximize"]);
  });

  it("marks the body while it is shown, so the page scrolls inside the frame", async () => {
    const { host } = await mountBar(async () => false);
    expect(document.body.classList.contains("underWindowBar")).toBe(true);
    act(() => render(null, host));
    expect(document.body.classList.contains("underWindowBar")).toBe(false);
  });

  it("stops asking once removed", async () => {
    const { host, actions } = await mountBar(async () => false);
    act(() => render(null, host));
    await advance(200);
    window.dispatchEvent(new Event("resize"));
    await advance(200);
    expect(actions()).toEqual([]);
  });

  it("is absent in a plain browser", async () => {
    vi.resetModules();
    const { WindowBar } = await import("../../src/main/shell/windowBar");
    const host = mount(<WindowBar />);
    expect(host.innerHTML).toBe("");
    expect(document.body.classList.contains("underWindowBar")).toBe(false);
  });
});
