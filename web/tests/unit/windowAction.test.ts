import { afterEach, describe, expect, it, vi } from "vitest";

// The route is decided when the module loads, so each case loads it afresh after setting up the page.
async function loadWith(setup: () => void) {
  vi.resetModules();
  setup();
  return import("../../src/main/platform/windowAction");
}

function hostWith(invoke: (name: string, args?: Record<string, unknown>) => Promise<unknown>, label = "main") {
  window.__MORVAST_IPC__ = { invoke: vi.fn(invoke), Channel: class {}, label };
  return window.__MORVAST_IPC__.invoke as ReturnType<typeof vi.fn>;
}

afterEach(() => {
  delete window.__MORVAST_IPC__;
  delete window.morvastDesktop;
});

describe("requestWindowAction", () => {
  it("in a plain browser is disabled and answers false without a call", async () => {
    const windowOpen = vi.spyOn(window, "open");
    const module = await loadWith(() => {});
    expect(module.windowActionsEnabled).toBe(false);
    await expect(module.requestWindowAction("maximize")).resolves.toBe(false);
    expect(windowOpen).not.toHaveBeenCalled();
  });

  it("calls window_action through the host bridge and answers its boolean", async () => {
    let invoke!: ReturnType<typeof vi.fn>;
    const module = await loadWith(() => {
      invoke = hostWith(async () => true);
    });
    expect(module.windowActionsEnabled).toBe(true);
    expect(module.nativeWindowDrag).toBe(false);
    await expect(module.requestWindowAction("state")).resolves.toBe(true);
    expect(invoke).toHaveBeenCalledWith("window_action", { action: "state" });
  });

  it.each([
    ["a rejection with the error text", () => Promise.reject("Invalid window")],
    ["a rejection with an error", () => Promise.reject(new Error("gone"))],
    ["an answer that is not a boolean", () => Promise.resolve("true")],
  ])("turns %s into false", async (_, answer) => {
    const module = await loadWith(() => {
      hostWith(answer);
    });
    await expect(module.requestWindowAction("maximize")).resolves.toBe(false);
  });

  it("prefers the desktop bridge's method taken at load, even over the host bridge", async () => {
    const windowAction = vi.fn(async () => true);
    let invoke!: ReturnType<typeof vi.fn>;
    const module = await loadWith(() => {
      window.morvastDesktop = { windowAction };
      invoke = hostWith(async () => false);
    });
    expect(module.nativeWindowDrag).toBe(true);
    await expect(module.requestWindowAction("maximize")).resolves.toBe(true);
    expect(windowAction).toHaveBeenCalledWith("maximize");
    expect(invoke).not.toHaveBeenCalled();
  });

  it("keeps the method taken at load when the desktop bridge changes later", async () => {
    const first = vi.fn(async () => true);
    const module = await loadWith(() => {
      window.morvastDesktop = { windowAction: first };
    });
    const later = vi.fn(async () => false);
    window.morvastDesktop = { windowAction: later };
    await expect(module.requestWindowAction("state")).resolves.toBe(true);
    expect(later).not.toHaveBeenCalled();
  });

  it("stays disabled when a bridge appears only after load", async () => {
    const module = await loadWith(() => {});
    const windowAction = vi.fn(async () => true);
    window.morvastDesktop = { windowAction };
    await expect(module.requestWindowAction("state")).resolves.toBe(false);
    expect(windowAction).not.toHaveBeenCalled();
  });

  it("turns a throwing desktop method into false", async () => {
    const module = await loadWith(() => {
      window.morvastDesktop = {
        windowAction: () => {
          throw new Error("boom");
        },
      };
    });
    await expect(module.requestWindowAction("close")).resolves.toBe(false);
  });

  it("is disabled by a desktop bridge without the method and no host bridge", async () => {
    const module = await loadWith(() => {
      window.morvastDesktop = { legal: () => undefined };
    });
    expect(module.windowActionsEnabled).toBe(false);
  });
});
