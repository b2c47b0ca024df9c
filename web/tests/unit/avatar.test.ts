import { render } from "preact";
import { describe, expect, it } from "vitest";
import { avatarUrl, initialAvatar, initialBackground, initialHue, initialLetter } from "../../src/shared/avatar";

describe("initialAvatar", () => {
  it.each([
    ["Аня", "А", 164, 211],
    ["Max", "M", 121, 168],
    ["Лера", "Л", 275, 322],
    ["max", "M", 24 + ((109 * 41) % 340), 24 + ((109 * 41) % 340) + 47],
  ])("%s gives %s on hues %i and %i", (name, letter, first, second) => {
    expect(initialLetter(name)).toBe(letter);
    expect(initialHue(name)).toBe(first);
    const host = document.createElement("div");
    render(initialAvatar(name), host);
    const element = host.firstElementChild as HTMLElement;
    expect(element.tagName).toBe("B");
    expect(element.className).toBe("initial");
    expect(element.getAttribute("aria-hidden")).toBe("true");
    expect(element.textContent).toBe(letter);
    expect(initialBackground(name)).toBe(`linear-gradient(145deg, hsl(${first}, 47%, 63%), hsl(${second}, 35%, 32%))`);
    expect(element.style.background).toContain("linear-gradient(145deg");
  });

  it("keeps an emoji outside the basic plane whole", () => {
    expect(initialLetter("🦊 Лис")).toBe("🦊");
    expect(initialHue("🦊")).toBe(24 + ((0x1f98a * 41) % 340));
  });

  it("stays within 24..363 and shows nothing for an empty name", () => {
    for (const code of [0, 1, 0x41, 0x430, 0xffff, 0x10ffff]) {
      const hue = initialHue(String.fromCodePoint(code));
      expect(hue).toBeGreaterThanOrEqual(24);
      expect(hue).toBeLessThanOrEqual(363);
    }
    expect(initialLetter("")).toBe("");
  });
});

describe("avatarUrl", () => {
  it.each([
    ["anya", "/anya.webp"],
    ["max", "/max.webp"],
    ["ilya", "/ilya.webp"],
    ["lera", "/lera.webp"],
    ["katya", "/katya.svg"],
    ["sasha", "/sasha.svg"],
  ])("%s", (id, url) => {
    expect(avatarUrl(id)).toBe(url);
  });

  it.each(["", "Anya", "../index", "/evil.example/x", "//evil.example/x", "anya.webp?x", "constructor"])(
    "names no picture for %j",
    (id) => {
      expect(avatarUrl(id)).toBeUndefined();
    },
  );
});
