// The sound settings view on a scripted device platform: when the list is read, what choosing does,
// and that the refresh stream is released on every path.
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AudioSettingsView, SETTINGS_TEXTS } from "../../src/main/audio/audioSettingsView";
import type { DeviceRecord } from "../../src/main/audio/devices";
import type { Microphone } from "../../src/main/audio/microphoneControl";
import { mount as mountView, settle, unmountAll } from "./mountedViews";

interface Pending<T> {
  resolve: (value: T) => void;
  reject: (error: unknown) => void;
}

class ScriptedDevices extends EventTarget {
  lists: Pending<DeviceRecord[]>[] = [];
  streams: Pending<MediaStream>[] = [];
  enumerateDevices() {
    return new Promise<DeviceRecord[]>((resolve, reject) => this.lists.push({ resolve, reject }));
  }
  getUserMedia() {
    return new Promise<MediaStream>((resolve, reject) => this.streams.push({ resolve, reject }));
  }
}

let media: ScriptedDevices;
beforeEach(() => {
  media = new ScriptedDevices();
  Object.defineProperty(navigator, "mediaDevices", { value: media, configurable: true });
});

afterEach(() => {
  unmountAll();
  localStorage.clear();
});

function mic(overrides: Partial<Microphone> = {}): Microphone {
  return {
    mic: false,
    pending: false,
    speaking: false,
    toggle: () => {},
    stop: vi.fn(),
    sensitivity: 38,
    changeThreshold: vi.fn(),
    element: { current: null },
    track: undefined,
    device: "",
    setDevice: vi.fn(),
    output: "",
    setOutput: vi.fn(),
    ...overrides,
  };
}

const mount = (microphone: Microphone) => mountView(<AudioSettingsView mic={microphone} />);

const device = (deviceId: string, kind: string, label: string): DeviceRecord => ({ deviceId, kind, label });
const options = (host: HTMLElement, index: number) =>
  [...host.querySelectorAll("select")[index].options].map((option) => [option.value, option.text, option.disabled]);
const status = (host: HTMLElement) => host.querySelector('[role="status"]')?.textContent ?? "";

function fakeStream() {
  const track = { stopped: false, stop() { this.stopped = true; } };
  return { stream: { getTracks: () => [track] } as unknown as MediaStream, track };
}

describe("device list", () => {
  it("is read on opening and shown in the two choosers; the scale chooser comes last", async () => {
    const host = mount(mic());
    expect(media.lists).toHaveLength(1);
    media.lists[0].resolve([device("default", "audioinput", "Default"), device("m1", "audioinput", "Headset"), device("o1", "audiooutput", "")]);
    await settle();
    expect(options(host, 0)).toEqual([["", "Системное устройство", false], ["m1", "Headset", false]]);
    expect(options(host, 1)).toEqual([["", "Системное устройство", false], ["o1", "Наушники или динамики 1", false]]);
    const last = host.firstElementChild?.lastElementChild;
    expect(last?.querySelector("span")?.textContent).toBe("Масштаб в большом окне");
    expect([...(last?.querySelector("select")?.options ?? [])].map((option) => option.value)).toEqual(["16", "19", "22", "31"]);
  });

  it("is read again on every device change, and a list overtaken by a newer one is dropped", async () => {
    const host = mount(mic());
    act(() => void media.dispatchEvent(new Event("devicechange")));
    expect(media.lists).toHaveLength(2);
    media.lists[1].resolve([device("m2", "audioinput", "New")]);
    await settle();
    media.lists[0].resolve([device("m1", "audioinput", "Old")]);
    await settle();
    expect(options(host, 0).map(([value]) => value)).toEqual(["", "m2"]);
  });

  it("is read again when the microphone turns on or off", () => {
    const host = mount(mic());
    act(() => render(<AudioSettingsView mic={mic({ mic: true })} />, host));
    act(() => render(<AudioSettingsView mic={mic({ mic: false })} />, host));
    expect(media.lists).toHaveLength(3);
  });

  it("a failed read says so", async () => {
    const host = mount(mic());
    media.lists[0].reject(new Error("no"));
    await settle();
    expect(status(host)).toBe(SETTINGS_TEXTS.listFailed);
  });

  it("a stored microphone that is not listed shows as unavailable and stays chosen", async () => {
    const host = mount(mic({ device: "gone" }));
    media.lists[0].resolve([device("m1", "audioinput", "Headset")]);
    await settle();
    expect(options(host, 0)[1]).toEqual(["gone", "Недоступно · обновите список", true]);
    expect(host.querySelectorAll("select")[0].value).toBe("gone");
  });

  it("a stored output of an earlier document is chosen again by its label", async () => {
    localStorage.setItem("morvast.output.label", "Beta");
    const host = mount(mic({ output: "old-beta" }));
    media.lists[0].resolve([device("a2", "audiooutput", "Alpha"), device("b2", "audiooutput", "Beta")]);
    await settle();
    expect(host.querySelectorAll("select")[1].value).toBe("b2");
    expect(options(host, 1).map(([value]) => value)).toEqual(["", "a2", "b2"]);
  });
});

describe("choosing", () => {
  it("a microphone while it is on turns it off, says so and stores the device with its label", async () => {
    const microphone = mic({ mic: true });
    const host = mount(microphone);
    media.lists[0].resolve([device("m1", "audioinput", "Headset")]);
    await settle();
    const select = host.querySelectorAll("select")[0];
    select.value = "m1";
    act(() => void select.dispatchEvent(new Event("change")));
    expect(microphone.stop).toHaveBeenCalled();
    expect(microphone.setDevice).toHaveBeenCalledWith("m1", "Headset");
    expect(status(host)).toBe(SETTINGS_TEXTS.micMuted);
  });

  it("an output stores the device with its label and clears the status", async () => {
    const microphone = mic();
    const host = mount(microphone);
    media.lists[0].reject(new Error("no"));
    await settle();
    media.lists.length = 0;
    act(() => void media.dispatchEvent(new Event("devicechange")));
    media.lists[0].resolve([device("o1", "audiooutput", "Speakers")]);
    await settle();
    const select = host.querySelectorAll("select")[1];
    select.value = "o1";
    act(() => void select.dispatchEvent(new Event("change")));
    expect(microphone.setOutput).toHaveBeenCalledWith("o1", "Speakers");
    expect(status(host)).toBe("");
  });
});

describe("refresh", () => {
  const refreshButton = (host: HTMLElement) => host.querySelectorAll<HTMLButtonElement>(".deviceButtons button")[0];

  it("takes a microphone for a moment, reads the list, then releases it; both buttons wait", async () => {
    const host = mount(mic());
    media.lists[0].resolve([]);
    await settle();
    act(() => refreshButton(host).click());
    expect([...host.querySelectorAll<HTMLButtonElement>(".deviceButtons button")].map((b) => b.disabled)).toEqual([true, true]);
    const { stream, track } = fakeStream();
    media.streams[0].resolve(stream);
    await settle();
    expect(track.stopped).toBe(false);
    media.lists[1].resolve([device("m1", "audioinput", "Headset")]);
    await settle();
    expect(track.stopped).toBe(true);
    expect(options(host, 0).map(([, name]) => name)).toEqual(["Системное устройство", "Headset"]);
    expect(refreshButton(host).disabled).toBe(false);
  });

  it("without the microphone says access is denied", async () => {
    const host = mount(mic());
    act(() => refreshButton(host).click());
    media.streams[0].reject(Object.assign(new Error("denied"), { name: "NotAllowedError" }));
    await settle();
    expect(status(host)).toBe(SETTINGS_TEXTS.refreshDenied);
  });

  it("closing the view releases the stream at once, and one that arrives after closing is stopped", async () => {
    const first = mount(mic());
    act(() => refreshButton(first).click());
    const held = fakeStream();
    media.streams[0].resolve(held.stream);
    await settle();
    act(() => render(null, first));
    expect(held.track.stopped).toBe(true);

    const second = mount(mic());
    act(() => refreshButton(second).click());
    act(() => render(null, second));
    const late = fakeStream();
    media.streams[1].resolve(late.stream);
    await settle();
    expect(late.track.stopped).toBe(true);
  });
});

describe("test sound", () => {
  afterEach(() => vi.unstubAllGlobals());

  it("says the output is unavailable when no output can be made, and both buttons come back", async () => {
    vi.stubGlobal(
      "AudioContext",
      class {
        constructor() {
          throw new DOMException("No audio device", "NotSupportedError");
        }
      },
    );
    const host = mount(mic());
    media.lists[0].resolve([]);
    await settle();
    act(() => host.querySelectorAll<HTMLButtonElement>(".deviceButtons button")[1].click());
    await settle();
    expect(status(host)).toBe(SETTINGS_TEXTS.outputFailed);
    expect([...host.querySelectorAll<HTMLButtonElement>(".deviceButtons button")].map((b) => b.disabled)).toEqual([false, false]);
  });
});

describe("sensitivity and overlay", () => {
  it("the slider shows the sensitivity and hands changes on", () => {
    const microphone = mic({ sensitivity: 52 });
    const host = mount(microphone);
    const slider = host.querySelector<HTMLInputElement>('input[type="range"]')!;
    expect([slider.min, slider.max, slider.value]).toEqual(["24", "60", "52"]);
    slider.value = "30";
    act(() => void slider.dispatchEvent(new Event("input")));
    expect(microphone.changeThreshold).toHaveBeenCalledWith(30);
  });

  it("the overlay switch writes on and off", () => {
    const host = mount(mic());
    const box = host.querySelector<HTMLInputElement>('input[type="checkbox"]')!;
    expect(box.checked).toBe(true);
    act(() => box.click());
    expect(localStorage.getItem("morvast.overlay")).toBe("off");
  });
});
