import { afterEach, describe, expect, it, vi } from "vitest";
import type { OverlayPlayer } from "../../../src/main/overlay/overlayPlayers";
import { createRosterQueue, OVERLAY_WARNING } from "../../../src/main/overlay/overlayRoster";

const list = (n: number): OverlayPlayer[] => [{ id: `p${n}`, name: `P${n}` }];

/** A bridge whose hand-overs finish only when the test says so. */
function slowBridge() {
  const calls: { list: readonly OverlayPlayer[]; finish: (ok: boolean) => void }[] = [];
  const send = vi.fn(
    (sent: readonly OverlayPlayer[]) =>
      new Promise<unknown>((resolve, reject) => calls.push({ list: sent, finish: (ok) => (ok ? resolve(null) : reject("Invalid window")) })),
  );
  return { calls, send };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("the overlay roster queue", () => {
  afterEach(() => vi.restoreAllMocks());

  it("sends five lists made during a slow hand-over as two calls, the latest last", async () => {
    const { calls, send } = slowBridge();
    const queue = createRosterQueue(send);
    const drained = queue.send(list(1));
    for (const n of [2, 3, 4, 5]) void queue.send(list(n));
    expect(calls).toHaveLength(1);
    calls[0].finish(true);
    await settle();
    expect(calls.map((c) => c.list)).toEqual([list(1), list(5)]);
    calls[1].finish(true);
    await drained;
    expect(send).toHaveBeenCalledTimes(2);
  });

  it("only warns when a hand-over fails, and goes on with the next list", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const { calls, send } = slowBridge();
    const queue = createRosterQueue(send);
    const drained = queue.send(list(1));
    void queue.send(list(2));
    calls[0].finish(false);
    await settle();
    calls[1].finish(true);
    await expect(drained).resolves.toBeUndefined();
    expect(warn).toHaveBeenCalledExactlyOnceWith(OVERLAY_WARNING);
    expect(calls.map((c) => c.list)).toEqual([list(1), list(2)]);
  });

  it("clears the in-flight mark when the bridge throws, so the next list goes out", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const send = vi.fn((): Promise<unknown> => {
      throw new Error("bridge gone");
    });
    const queue = createRosterQueue(send);
    await queue.send(list(1));
    await queue.send(list(2));
    expect(send).toHaveBeenCalledTimes(2);
  });

  it("sends the page's last empty list at once and nothing after it", async () => {
    const { calls, send } = slowBridge();
    const queue = createRosterQueue(send);
    void queue.send(list(1));
    void queue.send(list(2));
    queue.sendNow([]);
    void queue.send(list(3));
    expect(calls.map((c) => c.list)).toEqual([list(1), []]);
    calls[0].finish(true);
    calls[1].finish(true);
    await settle();
    expect(calls.map((c) => c.list)).toEqual([list(1), []]);
  });
});
