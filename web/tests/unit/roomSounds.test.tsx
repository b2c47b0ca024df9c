// Ring and room-change sounds against a recording player: what starts, on which device, and what stops.
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const log: string[] = [];
vi.mock("../../src/main/audio/outputSink", () => ({
  playSound: (name: string, device: string) => {
    log.push(`play ${name} on "${device}"`);
    let stopped = false;
    return () => {
      if (stopped) return;
      stopped = true;
      log.push(`stop ${name}`);
    };
  },
}));

const { useRingTone, useRoomSounds } = await import("../../src/main/audio/roomSounds");
type RoomValue = Parameters<typeof useRoomSounds>[0];

function RoomProbe({ room }: { room: RoomValue }) {
  useRoomSounds(room);
  return null;
}
function RingProbe({ ringing }: { ringing: boolean }) {
  useRingTone(ringing);
  return null;
}

let host: HTMLElement;
beforeEach(() => {
  host = document.createElement("div");
  log.length = 0;
});
afterEach(() => {
  act(() => render(null, host));
  localStorage.clear();
});

function setPreference(name: string, value: string) {
  act(() => {
    localStorage.setItem(`morvast.${name}`, value);
    window.dispatchEvent(new Event("morvast:preferences"));
  });
}

type Action = { room: RoomValue } | { ringing: boolean } | { pref: [string, string] } | "unmount";

function perform(action: Action) {
  if (action === "unmount") act(() => render(null, host));
  else if ("pref" in action) setPreference(...action.pref);
  else if ("room" in action) act(() => render(<RoomProbe room={action.room} />, host));
  else act(() => render(<RingProbe ringing={action.ringing} />, host));
}

describe("room sounds", () => {
  const rows: { name: string; actions: Action[]; log: string[] }[] = [
    {
      name: "entering plays the entry sound on the chosen output, leaving stops it and plays the exit sound",
      actions: [{ pref: ["output", "o1"] }, { room: null }, { room: "own" }, { room: null }],
      log: ['play lobby-enter on "o1"', "stop lobby-enter", 'play lobby-exit on "o1"'],
    },
    {
      name: "moving straight to another room cancels the exit sound and plays only the entry sound",
      actions: [{ room: "a" }, { room: "b" }],
      log: ['play lobby-enter on ""', "stop lobby-enter", 'play lobby-exit on ""', "stop lobby-exit", 'play lobby-enter on ""'],
    },
    {
      name: "with playback off nothing plays, and switching it on in the room plays no entry sound",
      actions: [{ pref: ["playback", "off"] }, { room: undefined }, { room: "own" }, { pref: ["playback", "on"] }],
      log: [],
    },
    {
      name: "changing the output while the entry sound plays stops it and starts nothing",
      actions: [{ room: false }, { room: true }, { pref: ["output", "o2"] }],
      log: ['play lobby-enter on ""', "stop lobby-enter"],
    },
    {
      name: "the view going away in a room plays the exit sound",
      actions: [{ room: "group-night" }, "unmount"],
      log: ['play lobby-enter on ""', "stop lobby-enter", 'play lobby-exit on ""'],
    },
    {
      name: "the same room again plays nothing new",
      actions: [{ room: "own" }, { room: "own" }],
      log: ['play lobby-enter on ""'],
    },
    {
      name: "no room from the start and going away plays nothing",
      actions: [{ room: null }, { room: "" }, "unmount"],
      log: [],
    },
  ];
  it.each(rows)("$name", ({ actions, log: expected }) => {
    actions.forEach(perform);
    expect(log).toEqual(expected);
  });
});

describe("ring tone", () => {
  const rows: { name: string; actions: Action[]; log: string[] }[] = [
    {
      name: "rings while ringing and stops when the call stops ringing",
      actions: [{ ringing: true }, { ringing: false }],
      log: ['play incoming on ""', "stop incoming"],
    },
    {
      name: "an outgoing call never rings",
      actions: [{ ringing: false }, "unmount"],
      log: [],
    },
    {
      name: "playback off stops the ring; on again while ringing starts it anew",
      actions: [{ ringing: true }, { pref: ["playback", "off"] }, { pref: ["playback", "on"] }],
      log: ['play incoming on ""', "stop incoming", 'play incoming on ""'],
    },
    {
      name: "a new output restarts the ring on that device",
      actions: [{ ringing: true }, { pref: ["output", "o2"] }],
      log: ['play incoming on ""', "stop incoming", 'play incoming on "o2"'],
    },
    {
      name: "the dialog going away stops the ring",
      actions: [{ ringing: true }, "unmount"],
      log: ['play incoming on ""', "stop incoming"],
    },
  ];
  it.each(rows)("$name", ({ actions, log: expected }) => {
    actions.forEach(perform);
    expect(log).toEqual(expected);
  });
});
