import { afterEach, describe, expect, it, vi } from "vitest";
import { callCommand, createChannel, desktopBridge, invokeCommand, type MorvastIpc } from "../../src/shared/bridge";

function installHost(invoke: MorvastIpc["invoke"]): MorvastIpc {
  class Channel {
    constructor(public onmessage?: (message: unknown) => void) {}
  }
  const host: MorvastIpc = { invoke: vi.fn(invoke), Channel, label: "main" };
  window.__MORVAST_IPC__ = host;
  return host;
}

afterEach(() => {
  delete window.__MORVAST_IPC__;
  delete window.morvastDesktop;
});

describe("invokeCommand", () => {
  it("passes name and arguments and resolves with the value", async () => {
    const host = installHost(async (_name, args) => ({ echoed: args }));
    await expect(invokeCommand("game_preview", { appId: 570, english: true })).resolves.toEqual({
      echoed: { appId: 570, english: true },
    });
    expect(host.invoke).toHaveBeenCalledWith("game_preview", { appId: 570, english: true });
  });

  it("sends an empty argument object when none is given", async () => {
    const host = installHost(async () => null);
    await invokeCommand("steam_privacy");
    expect(host.invoke).toHaveBeenCalledWith("steam_privacy", {});
  });

  it.each([
    ["a plain text", "Steam unavailable", "Steam unavailable"],
    ["an Error", new Error("Invalid window"), "Invalid window"],
  ])("rejects with the error text when the host rejects with %s", async (_what, rejection, text) => {
    installHost(() => Promise.reject(rejection));
    await expect(invokeCommand("window_action", { action: "close" })).rejects.toBe(text);
  });

  it("rejects with an Error without a host bridge", async () => {
    await expect(invokeCommand("voice_endpoint")).rejects.toBeInstanceOf(Error);
  });
});

describe("createChannel", () => {
  it("makes a host channel that delivers to the callback", () => {
    installHost(async () => null);
    const received: unknown[] = [];
    const channel = createChannel((message) => received.push(message));
    channel.onmessage?.({ players: [] });
    expect(received).toEqual([{ players: [] }]);
  });

  it("throws without a host bridge", () => {
    expect(() => createChannel(() => undefined)).toThrow(Error);
  });
});

describe("callCommand routes", () => {
  const route = {
    command: "open_store",
    args: { appId: 570 },
    desktop: { method: "store", args: [570] },
    browser: () => "browser",
  };

  it("prefers the desktop bridge method, with positional arguments", async () => {
    const host = installHost(async () => "host");
    const store = vi.fn(() => "desktop");
    window.morvastDesktop = { store };
    await expect(callCommand(route)).resolves.toBe("desktop");
    expect(store).toHaveBeenCalledWith(570);
    expect(host.invoke).not.toHaveBeenCalled();
  });

  it("looks the desktop bridge up at each call", async () => {
    installHost(async () => "host");
    await expect(callCommand(route)).resolves.toBe("host");
    window.morvastDesktop = { store: () => "desktop" };
    expect(desktopBridge()).toBe(window.morvastDesktop);
    await expect(callCommand(route)).resolves.toBe("desktop");
  });

  it("uses the host when the desktop object lacks the method", async () => {
    const host = installHost(async () => "host");
    window.morvastDesktop = { other: () => "desktop" };
    await expect(callCommand(route)).resolves.toBe("host");
    expect(host.invoke).toHaveBeenCalledWith("open_store", { appId: 570 });
  });

  it.each([null, undefined])("falls through to the host on a %s desktop answer when asked to", async (answer) => {
    installHost(async () => "http://127.0.0.1:1/token");
    window.morvastDesktop = { endpoint: () => answer };
    const endpoint = { command: "voice_endpoint", desktop: { method: "endpoint", fallThroughOnNull: true } };
    await expect(callCommand(endpoint)).resolves.toBe("http://127.0.0.1:1/token");
  });

  it("keeps a null desktop answer otherwise", async () => {
    installHost(async () => "host");
    window.morvastDesktop = { store: () => null };
    await expect(callCommand(route)).resolves.toBeNull();
  });

  it("uses the plain-browser substitute only without either bridge", async () => {
    await expect(callCommand(route)).resolves.toBe("browser");
    installHost(async () => "host");
    await expect(callCommand(route)).resolves.toBe("host");
  });

  it("attempts the host call and fails when there is no substitute", async () => {
    await expect(callCommand({ command: "steam_friends", args: { path: "id/x" } })).rejects.toBeInstanceOf(Error);
  });

  it("passes a desktop rejection through", async () => {
    window.morvastDesktop = { store: () => Promise.reject("Steam unavailable") };
    await expect(callCommand(route)).rejects.toBe("Steam unavailable");
  });
});
