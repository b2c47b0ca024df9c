import { describe, expect, it } from "vitest";
import { COULD_NOT_JOIN, END_CALL_FIRST, confirmSwitch, enterDemoCall, leaveDemoCall, staySwitch, type CallState } from "../../src/main/lobby/demoCallFlow";
import { CHECK_ROOM_FORM, createDemoRoomDirectory, directCallRoom, groupChannelRoom } from "../../src/main/lobby/demoRoomDirectory";
import type { Tab } from "../../src/main/shell/navigationBar";

function harness() {
  const directory = createDemoRoomDirectory();
  const log: string[] = [];
  const effects = {
    microphoneOff: () => log.push("microphone off"),
    forgetActiveRoom: () => {
      log.push("directory left");
      directory.leave();
    },
  };
  return { directory, log, effects };
}

const idle: CallState = { tab: "home", dialog: "", maxLibraryHidden: false };

describe("entering and leaving demo calls", () => {
  it("a join enters the lobby tab, closes the dialog and clears the toast", () => {
    const { directory, effects } = harness();
    const step = enterDemoCall({ ...idle, dialog: "filters" }, () => directory.join("horror"), false, false, effects);
    expect(step.state.call?.room.key).toBe("horror");
    expect(step.state.tab).toBe("lobby");
    expect(step.state.dialog).toBe("");
    expect(step.toast).toBe("clear");
  });

  it("the voice module refuses every way in", () => {
    const { directory, effects } = harness();
    const step = enterDemoCall(idle, () => directory.join("horror"), false, true, effects);
    expect(step.state).toBe(idle);
    expect(step.toast).toEqual({ show: END_CALL_FIRST });
    expect(directory.activeKey()).toBeUndefined();
  });

  it.each([
    { name: "with its message", entry: () => ({ ok: false as const, message: CHECK_ROOM_FORM }), toast: CHECK_ROOM_FORM },
    { name: "without a message", entry: () => ({ ok: false as const }), toast: COULD_NOT_JOIN },
  ])("a failed entry shows a toast $name and keeps tab and dialog", ({ entry, toast }) => {
    const { effects } = harness();
    const state: CallState = { ...idle, dialog: "create" };
    const step = enterDemoCall(state, entry, false, false, effects);
    expect(step.state).toEqual(state);
    expect(step.toast).toEqual({ show: toast });
  });

  it("a running call asks first, and confirming leaves before the new entry runs", () => {
    const { directory, log, effects } = harness();
    const inHorror = enterDemoCall(idle, () => directory.join("horror"), false, false, effects).state;
    const asking = enterDemoCall(inHorror, () => {
      log.push("entry");
      return directory.join("duo");
    }, false, false, effects);
    expect(asking.state.dialog).toBe("switch");
    expect(asking.state.call).toBe(inHorror.call);
    expect(log).toEqual([]);
    const switched = confirmSwitch(asking.state, false, effects);
    expect(log).toEqual(["microphone off", "directory left", "entry"]);
    expect(switched.state.call?.room.key).toBe("duo");
    expect(switched.state.pending).toBeUndefined();
    expect(switched.state.dialog).toBe("");
  });

  it("an own room to a directory room and back both switch", () => {
    const { directory, effects } = harness();
    let state = enterDemoCall(idle, () => directory.create({ title: "Своя", description: "", purposes: [], tags: [], capacity: 3 }), false, false, effects).state;
    state = confirmSwitch(enterDemoCall(state, () => directory.join("talk"), false, false, effects).state, false, effects).state;
    expect(state.call?.room.key).toBe("talk");
    state = confirmSwitch(
      enterDemoCall(state, () => directory.create({ title: "Своя", description: "", purposes: [], tags: [], capacity: 3 }), false, false, effects).state,
      false,
      effects,
    ).state;
    expect(state.call?.room.key).toBe("own");
  });

  it("an entry failing after the forced leave leaves the user in no call with its toast", () => {
    const { directory, effects } = harness();
    const inDuo = enterDemoCall(idle, () => directory.join("duo"), false, false, effects).state;
    const asking = enterDemoCall(inDuo, () => ({ ok: false }), false, false, effects).state;
    const step = confirmSwitch(asking, false, effects);
    expect(step.state.call).toBeUndefined();
    expect(step.toast).toEqual({ show: COULD_NOT_JOIN });
    expect(directory.activeKey()).toBeUndefined();
  });

  it("staying forgets the entry and closes the dialog", () => {
    const { directory, effects } = harness();
    const inDuo = enterDemoCall(idle, () => directory.join("duo"), false, false, effects).state;
    const asking = enterDemoCall(inDuo, () => directory.join("talk"), false, false, effects).state;
    const stayed = staySwitch(asking);
    expect(stayed.pending).toBeUndefined();
    expect(stayed.dialog).toBe("");
    expect(stayed.call?.room.key).toBe("duo");
  });

  it.each<{ name: string; call: () => ReturnType<typeof directCallRoom>; from: Tab; to: Tab }>([
    { name: "a direct call from the lobby shows messages", call: () => directCallRoom("anya"), from: "lobby", to: "messages" },
    { name: "a group channel from the lobby shows groups", call: () => groupChannelRoom({ key: "g", title: "G", channel: [] }), from: "lobby", to: "groups" },
    { name: "the call bar on another tab keeps it", call: () => directCallRoom("anya"), from: "groups", to: "groups" },
  ])("leaving: $name", ({ call, from, to }) => {
    const { log, effects } = harness();
    const step = leaveDemoCall({ ...idle, tab: from, call: call(), maxLibraryHidden: true, dialog: "about" }, effects);
    expect(step.state.tab).toBe(to);
    expect(step.state.call).toBeUndefined();
    expect(step.state.maxLibraryHidden).toBe(false);
    expect(step.state.dialog).toBe("");
    expect(step.toast).toBe("clear");
    expect(log).toEqual(["microphone off", "directory left"]);
  });

  it.each([
    { name: "a directory room", key: "duo" },
    { name: "an own room", key: "own" },
  ])("leaving $name from the lobby shows the rooms tab", ({ key }) => {
    const { directory, effects } = harness();
    const entry = key === "own" ? () => directory.create({ title: "x", description: "", purposes: [], tags: [], capacity: 2 }) : () => directory.join(key);
    const inCall = enterDemoCall(idle, entry, false, false, effects).state;
    expect(leaveDemoCall(inCall, effects).state.tab).toBe("home");
    expect(directory.activeKey()).toBeUndefined();
  });
});
