import { describe, expect, it } from "vitest";
import { pickOverlayPlayers, type OverlayPlayer, type Wave } from "../../../src/main/overlay/overlayPlayers";

const WAVE: Wave = [0.6, 0.3, 0.5, 0.2];
const NOW = 100_000;

/** Members m1..mN; `speaking` lists who has a wave now, `spoke` when others last spoke (ms before now). */
function room(count: number, speaking: number[] = [], spoke: Record<number, number> = {}) {
  const records: OverlayPlayer[] = Array.from({ length: count }, (_, i) => ({
    id: `m${i + 1}`,
    name: `M${i + 1}`,
    ...(speaking.includes(i + 1) ? { wave: WAVE } : {}),
  }));
  const lastSpoke = new Map(Object.entries(spoke).map(([n, ago]) => [`m${n}`, NOW - ago]));
  return { records, lastSpoke };
}

const ids = (list: OverlayPlayer[]) => list.map((p) => p.id.slice(1)).join(",");

describe("pickOverlayPlayers", () => {
  it.each([
    ["exactly ten, whoever speaks", 10, [3, 10], {}, "1,2,3,4,5,6,7,8,9,10"],
    ["twelve, the eleventh speaking, the ten silent", 12, [11], {}, "1,2,3,4,5,6,7,8,9,11"],
    ["twelve, the eleventh and twelfth speaking", 12, [11, 12], {}, "1,2,3,4,5,6,7,8,12,11"],
    ["a silent member beyond ten displaces nobody", 12, [], {}, "1,2,3,4,5,6,7,8,9,10"],
    ["a recent speaker displaces the last silent one", 12, [], { 11: 1000, 10: 500 }, "1,2,3,4,5,6,7,8,11,10"],
    ["a recent speaker displaces nobody when all ten spoke lately", 12, [], { 1: 10, 2: 10, 3: 10, 4: 10, 5: 10, 6: 10, 7: 10, 8: 10, 9: 10, 10: 10, 11: 1000 }, "1,2,3,4,5,6,7,8,9,10"],
    ["1600 ms ago is no longer recent", 11, [], { 11: 1600 }, "1,2,3,4,5,6,7,8,9,10"],
    ["a speaker takes a recent speaker's slot when none is silent", 11, [11], { 1: 10, 2: 10, 3: 10, 4: 10, 5: 10, 6: 10, 7: 10, 8: 10, 9: 10, 10: 10 }, "1,2,3,4,5,6,7,8,9,11"],
    ["a speaker displaces nobody when all ten speak", 11, [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11], {}, "1,2,3,4,5,6,7,8,9,10"],
  ])("%s", (_, count, speaking, spoke, expected) => {
    const { records, lastSpoke } = room(count, speaking, spoke);
    expect(ids(pickOverlayPlayers(records, lastSpoke, NOW))).toBe(expected);
  });

  it("marks every speaker's last-spoke time beyond ten members, and only then", () => {
    const many = room(11, [2, 11]);
    pickOverlayPlayers(many.records, many.lastSpoke, NOW);
    expect([...many.lastSpoke]).toEqual([
      ["m2", NOW],
      ["m11", NOW],
    ]);
    const few = room(10, [2]);
    pickOverlayPlayers(few.records, few.lastSpoke, NOW);
    expect(few.lastSpoke.size).toBe(0);
  });

  it("lets a speaker of one tick stay recent in the next", () => {
    const { records, lastSpoke } = room(11, [11]);
    pickOverlayPlayers(records, lastSpoke, NOW);
    const silentNow = records.map(({ id, name }) => ({ id, name }));
    expect(ids(pickOverlayPlayers(silentNow, lastSpoke, NOW + 1000))).toBe("1,2,3,4,5,6,7,8,9,11");
    expect(ids(pickOverlayPlayers(silentNow, lastSpoke, NOW + 1600))).toBe("1,2,3,4,5,6,7,8,9,10");
  });
});
