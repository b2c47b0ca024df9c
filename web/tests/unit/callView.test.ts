import { describe, expect, it } from "vitest";
import { pairHeading, recruitMinimum } from "../../src/pilot/call/callView";
import { ownSeatStatus } from "../../src/pilot/call/seats";

describe("call view rules", () => {
  it.each([
    { name: "recovering wins", recovering: true, peer: true, heading: "Восстанавливаем связь…" },
    { name: "two in the call", recovering: false, peer: true, heading: "В звонке двое" },
    { name: "waiting", recovering: false, peer: false, heading: "Ждём собеседника" },
  ])("pair heading: $name", ({ recovering, peer, heading }) => {
    expect(pairHeading(recovering, peer)).toBe(heading);
  });

  it.each([
    { name: "an empty room still offers two", seats: 1, group: false, open: false, minimum: 2 },
    { name: "a full room of three", seats: 3, group: false, open: true, minimum: 3 },
    { name: "a group's room not yet open leaves a free seat", seats: 3, group: true, open: false, minimum: 4 },
    { name: "an open group's room", seats: 3, group: true, open: true, minimum: 3 },
  ])("recruit minimum: $name", ({ seats, group, open, minimum }) => {
    expect(recruitMinimum(seats, group, open)).toBe(minimum);
  });

  const on = { micOn: true, recovering: false, micLive: false, peerPresent: false };
  it.each([
    { name: "microphone off", state: { ...on, micOn: false, recovering: true }, status: "Микрофон выключен" },
    { name: "recovering", state: { ...on, recovering: true, micLive: true }, status: "Восстанавливаем связь…" },
    { name: "sending to a peer", state: { ...on, micLive: true, peerPresent: true }, status: "Звук передаётся" },
    { name: "live and alone", state: { ...on, micLive: true }, status: "Микрофон включён · вы одни" },
    { name: "not yet published", state: on, status: "Подключаем микрофон…" },
  ])("own seat status: $name", ({ state, status }) => {
    expect(ownSeatStatus(state)).toBe(status);
  });
});
