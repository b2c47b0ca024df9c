import { beforeEach, describe, expect, it, vi } from "vitest";

const roomsRequest = vi.fn();
vi.mock("../../../src/main/service/serviceClient", async (original) => ({
  ...(await original<typeof import("../../../src/main/service/serviceClient")>()),
  roomsRequest: (...args: unknown[]) => roomsRequest(...args),
}));

const { issueRoomCode } = await import("../../../src/pilot/live/liveSlots");
const { ServiceError } = await import("../../../src/main/service/serviceErrors");

const session = (key: string) => ({ access: { endpoint: "http://x", code: "C", name: "Лера" }, grant: { key, uid: "u1", token: "t" } });

describe("issuing a room code for the call", () => {
  beforeEach(() => roomsRequest.mockReset());

  it("sends inviteRoom with the grant and an empty body, and answers the code", async () => {
    const current = session("room-1");
    roomsRequest.mockResolvedValue({ roomCode: "ABCDEFGHJKMN" });
    expect(await issueRoomCode(() => current)()).toBe("ABCDEFGHJKMN");
    expect(roomsRequest).toHaveBeenCalledWith(current.access, "inviteRoom", {}, current.grant);
  });

  it.each<{ name: string; reply: unknown; switchRoom: boolean }>([
    { name: "a reply without a text code", reply: { roomCode: 123 }, switchRoom: false },
    { name: "a room session that changed meanwhile", reply: { roomCode: "ABCDEFGHJKMN" }, switchRoom: true },
  ])("$name fails as gone", async ({ reply, switchRoom }) => {
    let current = session("room-1");
    roomsRequest.mockImplementation(async () => {
      if (switchRoom) current = session("room-2");
      return reply;
    });
    const error = await issueRoomCode(() => current)().catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ServiceError);
    expect((error as InstanceType<typeof ServiceError>).reason).toBe("gone");
    expect((error as Error).message).toBe("Ваше участие в комнате завершено.");
  });

  it("without a room session nothing is sent", async () => {
    const error = await issueRoomCode(() => undefined)().catch((e: unknown) => e);
    expect((error as InstanceType<typeof ServiceError>).reason).toBe("gone");
    expect(roomsRequest).not.toHaveBeenCalled();
  });
});
