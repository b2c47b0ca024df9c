import { describe, expect, it } from "vitest";
import { popoverPosition } from "../../src/main/components/anchoredPopover";

const viewport = { width: 1280, height: 760 };
const size = { width: 300, height: 200 };

describe("popoverPosition", () => {
  it.each([
    ["room on the left", { left: 700, top: 300, width: 40, height: 40 }, { left: 388, top: 220 }],
    ["just too little room on the left", { left: 324, top: 300, width: 40, height: 40 }, { left: 376, top: 220 }],
    ["just enough room on the left", { left: 325, top: 300, width: 40, height: 40 }, { left: 13, top: 220 }],
    ["anchor near the left edge", { left: 20, top: 300, width: 40, height: 40 }, { left: 72, top: 220 }],
    ["anchor low in the window", { left: 700, top: 700, width: 40, height: 40 }, { left: 388, top: 550 }],
    ["anchor at the top", { left: 700, top: 0, width: 40, height: 20 }, { left: 388, top: 10 }],
    ["anchor at the right edge", { left: 1270, top: 300, width: 10, height: 40 }, { left: 958, top: 220 }],
  ])("%s", (_, anchor, expected) => {
    expect(popoverPosition(anchor, size, viewport)).toEqual(expected);
  });

  it("keeps 10 pixels from the right edge when it opens on the right", () => {
    expect(popoverPosition({ left: 100, top: 300, width: 1000, height: 40 }, size, viewport).left).toBe(970);
  });
});
