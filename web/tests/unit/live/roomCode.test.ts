import { describe, expect, it } from "vitest";
import { acceptedRoomCode, formatRoomCode, ROOM_CODE_FIELD_LIMIT } from "../../../src/main/invites/roomCode";

describe("room code acceptance", () => {
  it.each([
    { name: "lower case with spaces between groups", typed: "abcd efgh jkmn", code: "ABCDEFGHJKMN" },
    { name: "pasted with hyphens and spaces around", typed: "  ABCD-EFGH-JKMN  ", code: "ABCDEFGHJKMN" },
    { name: "tabs and a hyphen run", typed: "\tAB2C--D3EF\tGH9Z", code: "AB2CD3EFGH9Z" },
    { name: "the letter O", typed: "ABCD-EFGH-JKMO", code: undefined },
    { name: "the letter I", typed: "ABCD-EFGH-JKMI", code: undefined },
    { name: "the digit 0", typed: "ABCD-EFGH-JKM0", code: undefined },
    { name: "the digit 1", typed: "ABCD-EFGH-JKM1", code: undefined },
    { name: "13 symbols", typed: "ABCD-EFGH-JKMNP", code: undefined },
    { name: "11 symbols", typed: "ABCD-EFGH-JKM", code: undefined },
    { name: "a non-Latin letter", typed: "АBCD-EFGH-JKMN", code: undefined },
    { name: "empty", typed: "   ", code: undefined },
  ])("$name", ({ typed, code }) => {
    expect(acceptedRoomCode(typed)).toBe(code);
  });

  it("the pasted form with two spaces each side fits the field", () => {
    expect("  XXXX-XXXX-XXXX  ".length).toBeLessThanOrEqual(ROOM_CODE_FIELD_LIMIT);
  });
});

describe("formatRoomCode", () => {
  it.each([
    { name: "three characters stay", code: "ABC", shown: "ABC" },
    { name: "four make one group", code: "ABCD", shown: "ABCD" },
    { name: "twelve make three groups", code: "ABCDEFGHJKMN", shown: "ABCD-EFGH-JKMN" },
    { name: "six leave a short last group", code: "ABCDEF", shown: "ABCD-EF" },
  ])("$name", ({ code, shown }) => {
    expect(formatRoomCode(code)).toBe(shown);
  });
});
