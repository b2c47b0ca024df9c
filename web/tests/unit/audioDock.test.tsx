// The audio dock: what its two buttons say and do before, during and while recovering a call.
import { useState } from "preact/hooks";
import { act } from "preact/test-utils";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { AudioChoices } from "../../src/main/audio/audioChoices";
import { AudioDock } from "../../src/main/audio/audioDock";
import { dockState, micPress, type DockInputs } from "../../src/main/audio/dockState";
import type { Microphone } from "../../src/main/audio/microphoneControl";
import { mount, unmountAll } from "./mountedViews";

const idle: DockInputs = { sound: true, startWithMic: false, mic: false, pending: false, connected: false, recovering: false };

describe("dock state", () => {
  const rows: { name: string; inputs: Partial<DockInputs>; expected: Record<string, unknown> }[] = [
    {
      name: "before a call with everything off",
      inputs: {},
      expected: { sound: "Выключить звук", soundPressed: true, mic: "Включить микрофон", withHint: true, pressed: false, disabled: false, icon: "off", hint: false },
    },
    {
      name: "sound silenced",
      inputs: { sound: false },
      expected: { sound: "Включить звук", soundPressed: false },
    },
    {
      name: "armed before a call: pressed, the hint shows",
      inputs: { startWithMic: true },
      expected: { mic: "Выключить микрофон", pressed: true, icon: "mic", hint: true },
    },
    {
      name: "armed in a call: no hint, no join note in the tooltip",
      inputs: { startWithMic: true, connected: true },
      expected: { withHint: false, hint: false },
    },
    {
      name: "pending: a cancel with a spinning loader",
      inputs: { pending: true, connected: true },
      expected: { mic: "Отменить включение микрофона", pressed: false, icon: "loader" },
    },
    {
      name: "recovering with the microphone off: disabled",
      inputs: { connected: true, recovering: true },
      expected: { disabled: true },
    },
    {
      name: "recovering with the microphone on: still usable to turn it off",
      inputs: { connected: true, recovering: true, mic: true },
      expected: { disabled: false, mic: "Выключить микрофон", pressed: true },
    },
    {
      name: "recovering while pending: still usable to cancel",
      inputs: { connected: true, recovering: true, pending: true },
      expected: { disabled: false },
    },
  ];
  it.each(rows)("$name", ({ inputs, expected }) => {
    const state = dockState({ ...idle, ...inputs });
    const flat = {
      sound: state.sound.label,
      soundPressed: state.sound.pressed,
      mic: state.mic.label,
      withHint: state.mic.withHint,
      pressed: state.mic.pressed,
      disabled: state.mic.disabled,
      icon: state.mic.icon,
      hint: state.hint,
    };
    expect(flat).toMatchObject(expected);
  });

  it.each([
    { connected: false, startWithMic: false, press: "arm" },
    { connected: false, startWithMic: true, press: "disarm" },
    { connected: true, startWithMic: false, press: "toggle" },
    { connected: true, startWithMic: true, press: "toggle" },
  ] as const)("a press with connected $connected, armed $startWithMic: $press", ({ connected, startWithMic, press }) => {
    expect(micPress(connected, startWithMic)).toBe(press);
  });
});

describe("audio dock", () => {
  afterEach(() => {
    unmountAll();
    localStorage.clear();
  });

  function fakeMic(toggle: () => void): Microphone {
    return { mic: false, pending: false, speaking: false, toggle, stop: () => {}, sensitivity: 38, changeThreshold: () => {}, element: { current: null }, track: undefined, device: "", setDevice: () => {}, output: "", setOutput: () => {} };
  }

  // The dock with its own audio choices and a switch for the call.
  function mountDock(toggle: () => void, onListen?: (on: boolean) => void) {
    let join: (connected: boolean) => void = () => {};
    function Harness() {
      const [connected, setConnected] = useState(false);
      const [sound, listen] = useState(true);
      const [startWithMic, prepareMic] = useState(false);
      join = setConnected;
      const audio: AudioChoices = { sound, listen, startWithMic, prepareMic };
      return (
        <AudioDock audio={audio} mic={fakeMic(toggle)} connected={connected} onListen={onListen}>
          <span id="menu" />
        </AudioDock>
      );
    }
    const host = mount(<Harness />);
    const [soundButton, micButton] = host.querySelectorAll<HTMLButtonElement>(".audioDock button");
    return { host, soundButton, micButton, join: (value: boolean) => act(() => join(value)) };
  }

  it("arming before a join shows the hint; joining turns the microphone on once and clears it", () => {
    const toggle = vi.fn();
    const dock = mountDock(toggle);
    expect(dock.micButton.title).toBe("Включить микрофон при входе в звонок");
    act(() => dock.micButton.click());
    expect(dock.host.querySelector(".micHint")?.textContent).toBe("Микрофон включится при входе");
    expect(dock.micButton.getAttribute("aria-pressed")).toBe("true");
    expect(toggle).not.toHaveBeenCalled();
    dock.join(true);
    expect(toggle).toHaveBeenCalledTimes(1);
    expect(dock.host.querySelector(".micHint")).toBeNull();
    dock.join(false);
    dock.join(true);
    expect(toggle).toHaveBeenCalledTimes(1);
  });

  it("pressing again before the join disarms it", () => {
    const toggle = vi.fn();
    const dock = mountDock(toggle);
    act(() => dock.micButton.click());
    act(() => dock.micButton.click());
    expect(dock.host.querySelector(".micHint")).toBeNull();
    dock.join(true);
    expect(toggle).not.toHaveBeenCalled();
  });

  it("in a call the microphone button toggles the microphone", () => {
    const toggle = vi.fn();
    const dock = mountDock(toggle);
    dock.join(true);
    act(() => dock.micButton.click());
    expect(toggle).toHaveBeenCalledTimes(1);
  });

  it("the sound button flips playback and tells the owner", () => {
    const onListen = vi.fn();
    const dock = mountDock(() => {}, onListen);
    expect(dock.soundButton.title).toBe("Выключить звук в наушниках и динамиках");
    act(() => dock.soundButton.click());
    expect(onListen).toHaveBeenCalledWith(false);
    expect(dock.soundButton.getAttribute("aria-label")).toBe("Включить звук");
    expect(dock.soundButton.getAttribute("aria-pressed")).toBe("false");
  });

  it("draws its content after the group, inside the dock", () => {
    const dock = mountDock(() => {});
    const dockElement = dock.host.querySelector(".accountDock");
    expect(dockElement?.lastElementChild?.id).toBe("menu");
    expect(dockElement?.querySelector(".audioDock")?.getAttribute("aria-label")).toBe("Микрофон и наушники");
  });
});
