// The message log as its window of lines moves: what stays on screen keeps its elements (a loaded picture
// is not loaded again), and the read watch follows the lines that are actually rendered.
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Line } from "../../src/main/messaging/messageLog";

const pictureReads: string[] = [];
vi.mock("../../src/main/pictures/pictureStore", () => ({
  pictureStore: async (key: string) => {
    pictureReads.push(key);
    return "UklGRg";
  },
}));
// Any text stands for a picture here; the picture's own checks have their tests.
vi.mock("../../src/main/pictures/imageHeader", async (original) => ({
  ...(await original<typeof import("../../src/main/pictures/imageHeader")>()),
  isShowablePicture: () => true,
}));

const { MessageLog } = await import("../../src/main/messaging/messageLog");

// Pictures come into view at once; the read watch sees a line only when a test says so.
class Watch {
  static all: Watch[] = [];
  readonly watched = new Set<Element>();
  constructor(
    readonly report: IntersectionObserverCallback,
    readonly options: IntersectionObserverInit = {},
  ) {
    Watch.all.push(this);
  }
  observe(element: Element) {
    this.watched.add(element);
    if (this.options.rootMargin) queueMicrotask(() => this.report([{ target: element, isIntersecting: true } as IntersectionObserverEntry], this as never));
  }
  unobserve(element: Element) {
    this.watched.delete(element);
  }
  disconnect() {
    this.watched.clear();
  }
  static see(element: Element) {
    const box = { top: 0, bottom: 40, height: 40, left: 0, right: 100, width: 100 } as DOMRect;
    const entry = { target: element, isIntersecting: true, boundingClientRect: box, intersectionRect: box, rootBounds: { ...box, height: 400 } };
    for (const watch of Watch.all) if (watch.options.threshold && watch.watched.has(element)) watch.report([entry as IntersectionObserverEntry], watch as never);
  }
}

let host: HTMLElement;
beforeEach(() => {
  vi.stubGlobal("IntersectionObserver", Watch);
  vi.spyOn(document, "hasFocus").mockReturnValue(true);
  vi.spyOn(Element.prototype, "getBoundingClientRect").mockReturnValue({ top: 0, bottom: 400, left: 0, right: 100, height: 400, width: 100 } as DOMRect);
  host = document.createElement("div");
  document.body.append(host);
});
afterEach(() => {
  act(() => render(null, host));
  host.remove();
  Watch.all = [];
  pictureReads.length = 0;
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const DAY = Date.UTC(2026, 11, 30, 12) / 1000;
// Seventy lines of one day: the other side's unread lines, the user's own from 6 to 11, a picture at 20.
const line = (id: number): Line => ({
  id,
  mine: id >= 6 && id <= 11,
  seen: false,
  name: "Макс",
  text: `строка ${id}`,
  created: DAY + id,
  ...(id === 20 ? { photo: "picture-20" } : {}),
});
const thread = (count: number) => Array.from({ length: count }, (_, i) => line(i + 1));

async function settle() {
  for (let i = 0; i < 3; i++) await act(() => new Promise<void>((done) => setTimeout(done, 0)));
}

describe("message log window", () => {
  it("keeps a loaded picture's element and loads nothing again when a new message slides the window", async () => {
    const show = (lines: Line[]) => act(() => render(<MessageLog lines={lines} group={false} label="Макс" />, host));
    show(thread(70));
    await settle();
    const picture = host.querySelector('[data-message-id="20"] .sentPicture img');
    expect(picture).not.toBeNull();
    expect(pictureReads).toEqual(["picture-20"]);
    show([...thread(70), { ...line(71), mine: true }]);
    await settle();
    expect(host.querySelector('[data-message-id="11"]')).toBeNull();
    expect(host.querySelector('[data-message-id="20"] .sentPicture img')).toBe(picture);
    expect(pictureReads).toEqual(["picture-20"]);
  });

  it("reports the lines seen after the window slid, and a line shown by the earlier button", async () => {
    const reported: number[][] = [];
    const onRead = async (ids: number[]) => void reported.push(ids);
    const show = (lines: Line[]) => act(() => render(<MessageLog lines={lines} group={false} label="Макс" onRead={onRead} />, host));
    const seeLine = async (id: number) => {
      const element = host.querySelector(`[data-message-id="${id}"]`);
      expect(element).not.toBeNull();
      Watch.see(element!);
      await act(() => new Promise<void>((done) => setTimeout(done, 600)));
    };
    show(thread(70));
    await settle();
    // The user's own line 11 leaves the window: the unread lines it shows stay the same.
    show([...thread(70), { ...line(71), mine: true }]);
    await settle();
    await seeLine(30);
    expect(reported).toEqual([[30]]);
    await act(() => host.querySelector<HTMLButtonElement>("button.previous")!.click());
    await settle();
    await seeLine(3);
    expect(reported.at(-1)).toEqual([3]);
  });
});
