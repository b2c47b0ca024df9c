import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useOverlayFeed, type OverlayMember, type SpeakerWaves } from "../../../src/main/overlay/overlayFeed";
import type { Wave } from "../../../src/main/overlay/overlayPlayers";
import { speakerWaves } from "../../../src/main/audio/speakerWaves";
import { writePreference } from "../../../src/main/preferences";

let host: HTMLElement;
let sent: unknown[];

function Room({ members, waves }: { members: OverlayMember[]; waves?: SpeakerWaves }) {
  useOverlayFeed(members, waves);
  return null;
}

const lera: OverlayMember = { id: "self", name: "Лера", avatar: "lera" };
const max: OverlayMember = { id: "max", name: "Макс", avatar: "max" };

async function show(members: OverlayMember[], waves?: SpeakerWaves) {
  await act(async () => render(<Room members={members} waves={waves} />, host));
}

async function pass(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  sent = [];
  window.__MORVAST_IPC__ = {
    invoke: async (name, args) => {
      if (name === "sync_overlay") sent.push(args?.players);
      return null;
    },
    Channel: class {},
    label: "main",
  };
  host = document.createElement("div");
  document.body.append(host);
});

afterEach(async () => {
  await act(async () => render(null, host));
  host.remove();
  delete window.__MORVAST_IPC__;
  vi.useRealTimers();
});

describe("the overlay feed", () => {
  it("hands the members over at once, then only when the list changes", async () => {
    const waves = new Map<string, Wave>();
    await show([lera, max], waves);
    expect(sent).toEqual([[{ id: "self", name: "Лера", avatar: "lera" }, { id: "max", name: "Макс", avatar: "max" }]]);
    await pass(500);
    expect(sent).toHaveLength(1);
    waves.set("max", [0.5, 0.25, 0.75, 0]);
    await pass(85);
    expect(sent.at(-1)).toEqual([{ id: "self", name: "Лера", avatar: "lera" }, { id: "max", name: "Макс", avatar: "max", wave: [0.5, 0.25, 0.75, 0] }]);
    expect(sent).toHaveLength(2);
  });

  it("reads the page's speaker waves by default, and only for members", async () => {
    try {
      speakerWaves.set("self", [0.4, 0.1, 0.3, 0.2]);
      speakerWaves.set("stranger", [1, 1, 1, 1]);
      await show([lera, max]);
      expect(sent).toEqual([[{ id: "self", name: "Лера", avatar: "lera", wave: [0.4, 0.1, 0.3, 0.2] }, { id: "max", name: "Макс", avatar: "max" }]]);
      speakerWaves.delete("self");
      await pass(85);
      expect(sent.at(-1)).toEqual([{ id: "self", name: "Лера", avatar: "lera" }, { id: "max", name: "Макс", avatar: "max" }]);
    } finally {
      speakerWaves.clear();
    }
  });

  it("starts no new run for the same members in a fresh array", async () => {
    await show([lera, max]);
    await show([{ ...lera }, { ...max }]);
    await pass(200);
    expect(sent).toHaveLength(1);
  });

  it("sends a changed member at once with no empty list in between", async () => {
    await show([lera, max]);
    await show([lera, { ...max, name: "Max" }]);
    expect(sent).toEqual([
      [{ id: "self", name: "Лера", avatar: "lera" }, { id: "max", name: "Макс", avatar: "max" }],
      [{ id: "self", name: "Лера", avatar: "lera" }, { id: "max", name: "Max", avatar: "max" }],
    ]);
  });

  it.each([
    ["the members empty", async () => show([])],
    ["the view closed", async () => act(async () => render(null, host))],
    ["the preference turned off", async () => act(async () => writePreference("overlay", "off"))],
  ])("sends one empty list when %s", async (_, stop) => {
    await show([lera]);
    await stop();
    await pass(300);
    expect(sent).toEqual([[{ id: "self", name: "Лера", avatar: "lera" }], []]);
  });

  it("sends the empty list on pagehide and nothing after it", async () => {
    const waves = new Map<string, Wave>();
    await show([lera, max], waves);
    window.dispatchEvent(new Event("pagehide"));
    waves.set("max", [1, 1, 1, 1]);
    await pass(300);
    expect(sent).toEqual([[{ id: "self", name: "Лера", avatar: "lera" }, { id: "max", name: "Макс", avatar: "max" }], []]);
    window.dispatchEvent(new Event("pageshow"));
  });

  it("sends nothing while the preference is off", async () => {
    writePreference("overlay", "off");
    await show([lera, max]);
    await pass(300);
    expect(sent).toEqual([]);
  });

  it("sends nothing in a plain browser", async () => {
    delete window.__MORVAST_IPC__;
    await show([lera]);
    await pass(300);
    expect(sent).toEqual([]);
  });

  it("takes the desktop bridge's overlay method when it exists", async () => {
    const overlay = vi.fn();
    window.morvastDesktop = { overlay };
    try {
      await show([max]);
      expect(overlay).toHaveBeenCalledWith([{ id: "max", name: "Макс", avatar: "max" }]);
      expect(sent).toEqual([]);
    } finally {
      delete window.morvastDesktop;
    }
  });
});
