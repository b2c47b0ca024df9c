import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DirectCalls, pollOutcome, readRing, RING_LIMIT_MS, type Ring } from "../../../src/pilot/calls/directCalls";

const ring = (id: string, incoming: boolean, accepted = false): Ring => ({ id, name: `name-${id}`, incoming, accepted });

describe("poll reply against the shown ring", () => {
  it.each<{ name: string; reply?: Ring; shown?: Ring; outcome: ReturnType<typeof pollOutcome> }>([
    { name: "own outgoing ring answered", reply: ring("a", false, true), shown: ring("a", false), outcome: { kind: "accept", id: "a" } },
    { name: "accepted ring of another call while calling out", reply: ring("b", false, true), shown: ring("a", false), outcome: { kind: "keep" } },
    { name: "accepted while an incoming ring shows", reply: ring("a", true, true), shown: ring("a", true), outcome: { kind: "clear", ended: false } },
    { name: "accepted with nothing shown", reply: ring("a", false, true), shown: undefined, outcome: { kind: "keep" } },
    { name: "a new incoming ring", reply: ring("a", true), shown: undefined, outcome: { kind: "show", ring: ring("a", true) } },
    { name: "another incoming ring replaces the shown one", reply: ring("b", true), shown: ring("a", true), outcome: { kind: "show", ring: ring("b", true) } },
    { name: "the same incoming ring again", reply: ring("a", true), shown: ring("a", true), outcome: { kind: "keep" } },
    { name: "an outgoing ring not yet answered", reply: ring("a", false), shown: ring("a", false), outcome: { kind: "keep" } },
    { name: "outgoing ring vanished", reply: undefined, shown: ring("a", false), outcome: { kind: "clear", ended: true } },
    { name: "caller hung up before an answer", reply: undefined, shown: ring("a", true), outcome: { kind: "clear", ended: false } },
    { name: "nothing either side", reply: undefined, shown: undefined, outcome: { kind: "keep" } },
  ])("$name", ({ reply, shown, outcome }) => {
    expect(pollOutcome(reply, shown)).toEqual(outcome);
  });

  it.each([
    { name: "no id", value: { name: "x", incoming: true }, read: undefined },
    { name: "a numeric id", value: { id: 5, incoming: true }, read: undefined },
    { name: "no object", value: "ring", read: undefined },
    { name: "flags read as true only when true", value: { id: "a", name: "Аня", incoming: "yes" }, read: { id: "a", name: "Аня", incoming: false, accepted: false } },
  ])("reading a ring: $name", ({ value, read }) => {
    expect(readRing(value)).toEqual(read);
  });
});

interface Sent {
  action: string;
  body: Record<string, unknown>;
  resolve: (reply: Record<string, unknown>) => void;
  reject: (error: unknown) => void;
}

function harness() {
  const sent: Sent[] = [];
  const accepted: string[] = [];
  const messages: string[] = [];
  const calls = new DirectCalls({
    request: (action, body) =>
      new Promise((resolve, reject) => {
        sent.push({ action, body, resolve, reject });
      }),
    accept: (id) => accepted.push(id),
    message: (text) => messages.push(text),
    failureText: (error) => (error instanceof Error ? error.message : "Собеседник недоступен."),
    translate: (text) => text,
    changed: () => {},
  });
  const last = (action: string) => [...sent].reverse().find((entry) => entry.action === action);
  const flush = () => vi.advanceTimersByTimeAsync(0);
  return { calls, sent, accepted, messages, last, flush };
}

describe("direct calls controller", () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it("nothing is polled while joining or in a call, and polling starts when idle", async () => {
    const h = harness();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(h.sent).toHaveLength(0);
    h.calls.setActive(true);
    await h.flush();
    expect(h.sent.map((s) => s.action)).toEqual(["ringState"]);
    h.last("ringState")?.resolve({});
    await vi.advanceTimersByTimeAsync(1_800);
    expect(h.sent).toHaveLength(2);
    h.calls.setActive(false);
    h.last("ringState")?.resolve({ ring: ring("a", true) });
    await vi.advanceTimersByTimeAsync(10_000);
    expect(h.sent).toHaveLength(2);
    expect(h.calls.state.ring).toBeUndefined();
  });

  it("polls at 950 ms while a ring shows and 1,800 ms otherwise", async () => {
    const h = harness();
    h.calls.setActive(true);
    await h.flush();
    h.last("ringState")?.resolve({ ring: ring("a", true) });
    await vi.advanceTimersByTimeAsync(949);
    expect(h.sent).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(h.sent).toHaveLength(2);
    h.last("ringState")?.resolve({});
    await vi.advanceTimersByTimeAsync(1_799);
    expect(h.sent).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(1);
    expect(h.sent).toHaveLength(3);
  });

  it("an action moves the counter, so the poll reply in flight is dropped", async () => {
    const h = harness();
    h.calls.setActive(true);
    await h.flush();
    const poll = h.last("ringState");
    h.calls.dial("p2");
    expect(h.last("dial")?.body).toEqual({ person: "p2" });
    poll?.resolve({ ring: ring("x", true) });
    await h.flush();
    expect(h.calls.state.ring).toBeUndefined();
    h.last("dial")?.resolve({ ring: ring("d1", false) });
    await h.flush();
    expect(h.calls.state.ring).toEqual(ring("d1", false));
  });

  it("a second action is refused while one is in flight", async () => {
    const h = harness();
    h.calls.setActive(true);
    await h.flush();
    h.calls.dial("p2");
    h.calls.dial("p3");
    expect(h.sent.filter((s) => s.action === "dial")).toHaveLength(1);
    h.last("dial")?.resolve({ ring: ring("d1", false) });
    await h.flush();
    h.calls.hangup();
    expect(h.last("hangup")?.body).toEqual({ directId: "d1" });
  });

  it("an unanswered ring ends at 32 s with the message and no hangup", async () => {
    const h = harness();
    h.calls.setActive(true);
    await h.flush();
    h.calls.dial("p2");
    h.last("dial")?.resolve({ ring: ring("d1", false) });
    await h.flush();
    // The service keeps answering that the ring is still on.
    const keepRinging = async (ms: number) => {
      for (let left = ms; left > 0; left -= 950) {
        h.last("ringState")?.resolve({ ring: ring("d1", false) });
        await vi.advanceTimersByTimeAsync(Math.min(950, left));
      }
    };
    await keepRinging(RING_LIMIT_MS - 100);
    expect(h.calls.state.ring?.id).toBe("d1");
    await vi.advanceTimersByTimeAsync(100);
    expect(h.calls.state.ring).toBeUndefined();
    expect(h.messages).toEqual(["Звонок завершён"]);
    expect(h.sent.some((s) => s.action === "hangup")).toBe(false);
  });

  it("an answered outgoing ring is taken once and polling stops", async () => {
    const h = harness();
    h.calls.setActive(true);
    await h.flush();
    h.calls.dial("p2");
    h.last("dial")?.resolve({ ring: ring("d1", false) });
    await h.flush();
    h.last("ringState")?.resolve({});
    await vi.advanceTimersByTimeAsync(950);
    h.last("ringState")?.resolve({ ring: ring("d1", false, true) });
    await h.flush();
    expect(h.accepted).toEqual(["d1"]);
    const count = h.sent.length;
    await vi.advanceTimersByTimeAsync(10_000);
    expect(h.sent).toHaveLength(count);
    h.calls.dial("p3");
    expect(h.sent).toHaveLength(count);
  });

  it("an incoming ring answered joins with its id", async () => {
    const h = harness();
    h.calls.setActive(true);
    await h.flush();
    h.last("ringState")?.resolve({ ring: ring("in1", true) });
    await h.flush();
    h.calls.answer();
    expect(h.last("answer")?.body).toEqual({ directId: "in1" });
    h.last("answer")?.resolve({ ring: ring("in1", true, true) });
    await h.flush();
    expect(h.accepted).toEqual(["in1"]);
    expect(h.calls.state.ring).toBeUndefined();
  });

  it("a refused dial clears the ring and shows the refusal", async () => {
    const h = harness();
    h.calls.setActive(true);
    await h.flush();
    h.calls.dial("p2");
    h.last("dial")?.reject(new Error("Собеседник уже в звонке."));
    await h.flush();
    expect(h.messages).toEqual(["Собеседник уже в звонке."]);
    expect(h.calls.state).toEqual({ ring: undefined, acting: false });
  });

  it("a caller who hangs up closes the incoming dialog without a message", async () => {
    const h = harness();
    h.calls.setActive(true);
    await h.flush();
    h.last("ringState")?.resolve({ ring: ring("in1", true) });
    await vi.advanceTimersByTimeAsync(950);
    h.last("ringState")?.resolve({});
    await h.flush();
    expect(h.calls.state.ring).toBeUndefined();
    expect(h.messages).toEqual([]);
  });

  it("page hide while ringing sends hangup; without a ring it sends nothing", async () => {
    const h = harness();
    h.calls.setActive(true);
    await h.flush();
    h.calls.pageHidden();
    expect(h.sent.some((s) => s.action === "hangup")).toBe(false);
    h.last("ringState")?.resolve({ ring: ring("in1", true) });
    await h.flush();
    h.calls.pageHidden();
    expect(h.last("hangup")?.body).toEqual({ directId: "in1" });
  });
});
