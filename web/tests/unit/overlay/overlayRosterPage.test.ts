import { beforeEach, describe, expect, it } from "vitest";
import { createRosterDrawing, rosterPlayers } from "../../../src/overlay/roster";

describe("rosterPlayers", () => {
  it.each([
    ["a message that is not a list", { id: "max", name: "Max" }, undefined],
    ["entries that are not records with text id and name", [null, 7, "max", [], { id: 1, name: "Max" }, { id: "max" }, { id: "ok", name: "Ok" }], [{ id: "ok", name: "Ok" }]],
    ["a repeated id", [{ id: "a", name: "A" }, { id: "a", name: "Again" }], [{ id: "a", name: "A" }]],
    ["an avatar only through the portrait list", [{ id: "a", name: "A", avatar: "https://evil.example/x.png" }, { id: "b", name: "B", avatar: "katya" }], [{ id: "a", name: "A" }, { id: "b", name: "B", picture: "/katya.svg" }]],
    ["a wave clamped to 0..1", [{ id: "a", name: "A", wave: [1.5, -2, 0.5, 1] }], [{ id: "a", name: "A", wave: [1, 0, 0.5, 1] }]],
    ["a wave that is not four finite numbers", [
      { id: "a", name: "A", wave: [1, 2, 3] },
      { id: "b", name: "B", wave: [0.1, 0.2, Number.NaN, 0.3] },
      { id: "c", name: "C", wave: [0.1, "0.2", 0.3, 0.4] },
      { id: "d", name: "D", wave: { 0: 1, 1: 1, 2: 1, 3: 1 } },
    ], [{ id: "a", name: "A" }, { id: "b", name: "B" }, { id: "c", name: "C" }, { id: "d", name: "D" }]],
  ])("%s", (_, message, expected) => {
    expect(rosterPlayers(message)).toEqual(expected);
  });

  it("draws at most ten, counting only valid entries", () => {
    const message = [null, ...Array.from({ length: 12 }, (_, i) => ({ id: `p${i}`, name: `P${i}` }))];
    expect(rosterPlayers(message)?.map((p) => p.id)).toEqual(["p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9"]);
  });
});

describe("drawRoster", () => {
  let root: HTMLElement;
  let draw: (message: unknown) => void;

  beforeEach(() => {
    document.body.innerHTML = "";
    root = document.createElement("div");
    document.body.append(root);
    draw = createRosterDrawing(root);
  });

  it("draws each member with its face, rings for the speaker and a name", () => {
    draw([
      { id: "self", name: "Лера", avatar: "lera" },
      { id: "max", name: "Max", wave: [0.5, 0.25, 0.75, 0.1] },
    ]);
    const members = root.querySelectorAll(".roster > .member");
    expect([...members].map((m) => m.className)).toEqual(["member", "member active"]);
    expect(members[0].querySelector("img")?.getAttribute("src")).toBe("/lera.webp");
    expect(members[0].querySelector("img")?.getAttribute("alt")).toBe("");
    expect(members[1].querySelector(".initial")?.textContent).toBe("M");
    const rings = members[1].querySelector<HTMLElement>(".face > .ripples")!;
    expect(["--volume", "--pulse", "--body", "--air"].map((name) => rings.style.getPropertyValue(name))).toEqual(["0.5", "0.25", "0.75", "0.1"]);
    expect(members[0].querySelector(".ripples")).toBeNull();
    expect(members[1].querySelector(".nickname")?.getAttribute("dir")).toBe("auto");
  });

  it("keeps a member's elements from one push to the next, so the rings ease", () => {
    draw([{ id: "max", name: "Max", wave: [0.2, 0.2, 0.2, 0.2] }, { id: "anya", name: "Аня" }]);
    const face = root.querySelector(".member .face");
    const rings = root.querySelector(".ripples");
    draw([{ id: "anya", name: "Аня" }, { id: "max", name: "Max", wave: [0.9, 0.1, 0.4, 0.6] }]);
    const maxMember = [...root.querySelectorAll(".member")].find((m) => m.textContent?.includes("Max"));
    expect(maxMember?.querySelector(".face")).toBe(face);
    expect(maxMember?.querySelector(".ripples")).toBe(rings);
    expect((rings as HTMLElement).style.getPropertyValue("--volume")).toBe("0.9");
  });

  it("keeps the last roster for a message that is not a list, and draws an empty column for an empty one", () => {
    draw([{ id: "max", name: "Max" }]);
    draw("not a list");
    draw({ players: [] });
    expect(root.querySelectorAll(".member")).toHaveLength(1);
    draw([]);
    expect(root.querySelector(".roster")?.children).toHaveLength(0);
  });

  it("shows markup in a name as text", () => {
    draw([{ id: "x", name: "<img src=x onerror=alert(1)>" }]);
    expect(root.querySelector(".nickname")?.textContent).toBe("<img src=x onerror=alert(1)>");
    expect(root.querySelectorAll("img")).toHaveLength(0);
  });
});
