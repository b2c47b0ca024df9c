import { describe, expect, it } from "vitest";
import { normalizeSteamPath, parseProfile, profileFrom, profileText, type ProfileRecord } from "../../src/main/profile/profileRecord";

const valid: ProfileRecord = { name: "Ника", age: 30, country: "", about: "", likes: [570], steam: "" };
const text = (change: Record<string, unknown>) => JSON.stringify({ ...valid, ...change });

describe("normalizeSteamPath", () => {
  const digits = "76561198000000001";
  it.each([
    [digits, `profiles/${digits}`],
    [`  ${digits}  `, `profiles/${digits}`],
    [`https://steamcommunity.com/profiles/${digits}/`, `profiles/${digits}`],
    [`https://steamcommunity.com/${digits}`, `profiles/${digits}`],
    ["https://steamcommunity.com/id/night_owl/", "id/night_owl"],
    ["HTTPS://STEAMCOMMUNITY.COM/id/night-owl", "id/night-owl"],
    ["id/ab", "id/ab"],
    ["id/a", ""],
    [`id/${"a".repeat(64)}`, `id/${"a".repeat(64)}`],
    [`id/${"a".repeat(65)}`, ""],
    ["http://steamcommunity.com/id/night_owl", ""],
    ["https://steamcommunity.com/id/night_owl?x=1", ""],
    ["https://evil.example/id/night_owl", ""],
    ["https://steamcommunity.com/ID/night_owl", ""],
    ["id/night owl", ""],
    [digits.slice(1), ""],
    [`${digits}0`, ""],
    ["profiles/1234", ""],
    ["id/name//", ""],
    ["", ""],
  ])("%j", (input, expected) => {
    expect(normalizeSteamPath(input)).toBe(expected);
  });
});

describe("parseProfile", () => {
  it.each([
    ["name of 18", { name: "n".repeat(18) }, true],
    ["name of 19", { name: "n".repeat(19) }, false],
    ["name of spaces", { name: "   " }, false],
    ["name not text", { name: 5 }, false],
    ["age 18", { age: 18 }, true],
    ["age 17", { age: 17 }, false],
    ["age 99", { age: 99 }, true],
    ["age 100", { age: 100 }, false],
    ["age as text", { age: "30" }, false],
    ["age fraction", { age: 30.5 }, false],
    ["country of 36", { country: "c".repeat(36) }, true],
    ["country of 37", { country: "c".repeat(37) }, false],
    ["about of 240", { about: "a".repeat(240) }, true],
    ["about of 241", { about: "a".repeat(241) }, false],
    ["14 likes", { likes: [570, 730, 105600, 252490, 322330, 413150, 548430, 648800, 739630, 892970, 1509960, 1966720, 2881650, 3241660] }, true],
    ["15 likes", { likes: [570, 730, 105600, 252490, 322330, 413150, 548430, 648800, 739630, 892970, 1509960, 1966720, 2881650, 3241660, 570] }, false],
    ["like outside the catalogue", { likes: [440] }, false],
    ["likes as texts", { likes: ["570"] }, false],
    ["likes not a list", { likes: 570 }, false],
    ["steam path", { steam: "id/night_owl" }, true],
    ["steam link", { steam: "not a link" }, false],
    ["steam missing", { steam: undefined }, false],
  ])("%s", (_, change, accepted) => {
    expect(parseProfile(text(change)) !== null).toBe(accepted);
  });

  it.each([
    ["empty", ""],
    ["null", "null"],
    ["array", "[]"],
    ["number", "7"],
    ["not JSON", "{"],
  ])("rejects %s", (_, input) => {
    expect(parseProfile(input)).toBeNull();
  });

  it("limits the whole text to 2,000 units", () => {
    const padded = (length: number) => {
      const base = text({});
      return `${base.slice(0, -1)},"pad":"${"x".repeat(length - base.length - 9)}"}`;
    };
    expect(padded(2000)).toHaveLength(2000);
    expect(parseProfile(padded(2000))).not.toBeNull();
    expect(parseProfile(padded(2001))).toBeNull();
  });

  it("rebuilds the record from its own fields only", () => {
    const parsed = parseProfile(text({ name: " Ника ", role: "admin", __proto__: { admin: true } }));
    expect(parsed).toEqual({ ...valid, name: " Ника " });
    expect(Object.keys(parsed!)).toEqual(["name", "age", "country", "about", "likes", "steam"]);
  });
});

describe("profileFrom", () => {
  const welcome = '{"age":41,"gender":"male"}';

  it("takes the welcome record's age over the stored one", () => {
    const { saved, bio } = profileFrom(profileText(valid), welcome);
    expect(saved).toEqual({ ...valid, age: 41 });
    expect(bio).toEqual(saved);
  });

  it("falls back to the default profile for a rejected record", () => {
    const { saved, bio } = profileFrom(text({ likes: ["570"] }), welcome);
    expect(saved).toBeNull();
    expect(bio).toEqual({ name: "Лера", age: 41, country: "", about: "", likes: [], steam: "" });
  });

  it("uses age 23 without a welcome record", () => {
    expect(profileFrom(null, null).bio.age).toBe(23);
  });
});
