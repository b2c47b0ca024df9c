// Volume slider, person view and seat status texts.
import { act } from "preact/test-utils";
import { afterEach, describe, expect, it, vi } from "vitest";
import { PersonView } from "../../src/main/audio/personView";
import { seatStatus } from "../../src/main/audio/remoteSeat";
import { VolumeSlider, volumeLevelOf } from "../../src/main/audio/volumeSlider";
import { mount, unmountAll } from "./mountedViews";

afterEach(unmountAll);

describe("volume level", () => {
  it.each([
    { name: "a level in range stays", value: 135, level: 135 },
    { name: "above 200 stops at 200", value: 260, level: 200 },
    { name: "below 0 stops at 0", value: -20, level: 0 },
    { name: "between steps goes to the nearest step of 5", value: 102, level: 100 },
    { name: "not a number is the unchanged level", value: Number.NaN, level: 100 },
  ])("$name", ({ value, level }) => {
    expect(volumeLevelOf(value)).toBe(level);
  });
});

describe("volume slider", () => {
  it("names the person, speaks the level and mutes for me", () => {
    const change = vi.fn();
    const host = mount(<VolumeSlider name="Аня" value={150} change={change} />);
    const slider = host.querySelector<HTMLInputElement>('input[type="range"]')!;
    expect(slider.getAttribute("aria-label")).toBe("Громкость · Аня");
    expect(slider.getAttribute("aria-valuetext")).toBe("150%");
    expect([slider.min, slider.max, slider.step]).toEqual(["0", "200", "5"]);
    expect(host.querySelector("label span")?.textContent).toBe("Громкость 150%");
    act(() => host.querySelector<HTMLButtonElement>("button")!.click());
    expect(change).toHaveBeenCalledWith(0);
  });

  it("at 0 offers to bring the sound back at 100", () => {
    const change = vi.fn();
    const host = mount(<VolumeSlider name="Аня" value={0} change={change} />);
    const button = host.querySelector<HTMLButtonElement>("button.pink")!;
    expect(button.textContent).toBe("Вернуть звук");
    act(() => button.click());
    expect(change).toHaveBeenCalledWith(100);
  });
});

describe("person view", () => {
  it("a speaking named player: initial avatar, rings, the speaking name", () => {
    const host = mount(<PersonView name="<i>Max</i>" local={false} creator={false} on active />);
    const person = host.querySelector(".person")!;
    expect(person.classList.contains("speaking")).toBe(true);
    expect(person.getAttribute("aria-label")).toBe("<i>Max</i>, говорит");
    expect(person.querySelector(".portrait b.initial")?.textContent).toBe("<");
    expect(person.querySelector(".ripples")).not.toBeNull();
    expect(person.querySelector(".personLabel .truncate")?.textContent).toBe("<i>Max</i>");
    expect(person.querySelector("i")).toBeNull();
  });

  it("a silent guest with the microphone off, and the local user marked", () => {
    const guest = mount(<PersonView name="Гость" guest local={false} creator={false} on={false} active={false} />);
    expect(guest.querySelector(".portrait img")?.getAttribute("src")).toBe("/sasha.svg");
    expect(guest.querySelector(".ripples")).toBeNull();
    expect(guest.querySelector(".personLabel svg")?.getAttribute("class")).toContain("pink");
    const own = mount(<PersonView name="Лера" guest={false} local creator={false} on active={false} />);
    expect(own.querySelector(".portrait img")?.getAttribute("src")).toBe("/lera.webp");
    expect(own.querySelector(".personLabel")?.textContent).toBe("Лера (вы)");
  });
});

describe("seat status", () => {
  it.each([
    { name: "no track", track: false, level: 100, sound: true, text: "Микрофон выключен" },
    { name: "muted for me", track: true, level: 0, sound: true, text: "Заглушён у вас" },
    { name: "heard", track: true, level: 100, sound: true, text: "Звук подключён" },
    { name: "sound off", track: true, level: 100, sound: false, text: "Звук у вас отключён" },
  ])("$name", ({ track, level, sound, text }) => {
    expect(seatStatus(track, level, sound)).toBe(text);
  });
});
