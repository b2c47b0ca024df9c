// The shell's audio wiring: the dock follows the demo call, an armed microphone turns on at the entry,
// and entering and leaving a call play their sounds.
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { settle, stubModalDialogs } from "./mountedViews";

const played: string[] = [];
vi.mock("../../src/main/audio/outputSink", async (original) => ({
  ...(await original<typeof import("../../src/main/audio/outputSink")>()),
  playSound: (name: string, device: string) => {
    played.push(`${name} on "${device}"`);
    return () => undefined;
  },
}));

const { PageShell } = await import("../../src/main/shell/pageShell");

beforeAll(stubModalDialogs);

let host: HTMLElement;
afterEach(() => {
  act(() => render(null, host));
  document.body.innerHTML = "";
  localStorage.clear();
  played.length = 0;
});

const micButton = () => host.querySelectorAll<HTMLButtonElement>(".audioDock button")[1];

describe("shell audio", () => {
  it("an armed microphone turns on at the entry; entering and leaving sound on the stored output", async () => {
    localStorage.setItem("morvast.output", "o1");
    const getUserMedia = vi.fn(() => new Promise<MediaStream>(() => {}));
    Object.defineProperty(navigator, "mediaDevices", {
      value: { getUserMedia, enumerateDevices: async () => [], addEventListener() {}, removeEventListener() {} },
      configurable: true,
    });
    host = document.createElement("div");
    document.body.append(host);
    act(() => render(<PageShell />, host));
    act(() => micButton().click());
    expect(host.querySelector(".micHint")).not.toBeNull();
    expect(getUserMedia).not.toHaveBeenCalled();

    act(() => (host.querySelector(".carousel > article.room button.join") as HTMLButtonElement).click());
    await settle();
    expect(played).toEqual(['lobby-enter on "o1"']);
    expect(host.querySelector(".micHint")).toBeNull();
    expect(getUserMedia).toHaveBeenCalledTimes(1);
    expect(micButton().getAttribute("aria-label")).toBe("Отменить включение микрофона");
    expect(micButton().title).toBe("Отменить включение микрофона");

    const leave = [...host.querySelectorAll("button")].find((button) => button.textContent?.trim() === "Выйти");
    expect(leave).toBeDefined();
    act(() => leave!.click());
    await settle();
    expect(played).toEqual(['lobby-enter on "o1"', 'lobby-exit on "o1"']);
    expect(micButton().title).toBe("Включить микрофон при входе в звонок");
  });
});
