import { describe, expect, it } from "vitest";
import { Stamps } from "../../src/pilot/session/stamps";
import { Store } from "../../src/pilot/session/store";

interface Fields {
  a: number;
  b: string;
}

function watched(initial: Fields = { a: 0, b: "" }) {
  const store = new Store<Fields>(initial);
  const told: [Fields, Fields][] = [];
  store.subscribe((next, before) => told.push([next, before]));
  return { store, told };
}

describe("the session store", () => {
  it("a change of several fields tells each listener once, with the snapshot before and after", () => {
    const { store, told } = watched();
    store.set({ a: 1, b: "x" });
    expect(told).toEqual([[{ a: 1, b: "x" }, { a: 0, b: "" }]]);
  });

  it("a patch that changes nothing tells nobody and keeps the snapshot", () => {
    const { store, told } = watched({ a: 1, b: "x" });
    const before = store.state;
    store.set({ a: 1 });
    store.set({});
    expect(told).toEqual([]);
    expect(store.state).toBe(before);
  });

  it("the snapshot cannot be written around the store", () => {
    const { store } = watched();
    expect(() => {
      (store.state as Fields).a = 5;
    }).toThrow(TypeError);
    expect(store.state.a).toBe(0);
  });

  it("a change made by a listener reaches every listener in a next round, never lost", () => {
    const store = new Store<Fields>({ a: 0, b: "" });
    const second: Fields[] = [];
    store.subscribe((next) => {
      if (next.a === 1) store.set({ b: "by the first" });
    });
    store.subscribe((next) => second.push(next));
    store.set({ a: 1 });
    expect(second).toEqual([
      { a: 1, b: "" },
      { a: 1, b: "by the first" },
    ]);
  });

  it("a closed store stores nothing and tells nobody", () => {
    const { store, told } = watched();
    store.close();
    store.set({ a: 2 });
    expect(store.state.a).toBe(0);
    expect(told).toEqual([]);
    expect(store.closed).toBe(true);
  });

  it("an unsubscribed listener is told nothing more", () => {
    const store = new Store<Fields>({ a: 0, b: "" });
    let told = 0;
    const stop = store.subscribe(() => (told += 1));
    store.set({ a: 1 });
    stop();
    store.set({ a: 2 });
    expect(told).toBe(1);
  });
});

describe("stamps", () => {
  const cases: { name: string; run(stamps: Stamps): boolean; expected: boolean }[] = [
    { name: "the newest is current", run: (s) => s.current(s.next()), expected: true },
    { name: "an older one is not current once a newer is taken", run: (s) => { const old = s.next(); s.next(); return s.current(old); }, expected: false },
    { name: "a dropped one is not current", run: (s) => { const stamp = s.next(); s.drop(); return s.current(stamp); }, expected: false },
    { name: "an older one is still live", run: (s) => { const old = s.next(); s.next(); return s.live(old); }, expected: true },
    { name: "a dropped one is not live", run: (s) => { const stamp = s.next(); s.drop(); return s.live(stamp); }, expected: false },
    { name: "one taken after a drop is live", run: (s) => { s.next(); s.drop(); return s.live(s.next()); }, expected: true },
    { name: "an older reply after a newer was accepted is refused", run: (s) => { const old = s.next(); const newer = s.next(); s.accept(newer); return s.accept(old); }, expected: false },
    { name: "an older reply is accepted while the newer is unanswered", run: (s) => { const old = s.next(); s.next(); return s.accept(old); }, expected: true },
    { name: "a dropped reply is never accepted", run: (s) => { const stamp = s.next(); s.drop(); return s.accept(stamp); }, expected: false },
  ];
  it.each(cases)("$name", ({ run, expected }) => {
    expect(run(new Stamps())).toBe(expected);
  });
});
