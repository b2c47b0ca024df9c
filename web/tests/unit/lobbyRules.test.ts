import { describe, expect, it } from "vitest";
import { meanRating, ratedCount, ratingText } from "../../src/main/catalogue/ratings";
import {
  dotsWindow,
  dragPose,
  flankShape,
  flyDistance,
  isDrag,
  neighbour,
  releaseStep,
} from "../../src/main/lobby/carouselMotion";
import { checkAges, pageCount, pageRows } from "../../src/main/lobby/feedRules";
import { afterSend, runSend, tickReason, freshFeedback, SEND_FAILED } from "../../src/main/lobby/feedbackRules";
import { enterPick, recruitMinimum, searchGames, seatDisabled, startCapacity, submitDisabled, toggleGame } from "../../src/main/lobby/roomFormRules";

describe("ratings", () => {
  it.each([
    { name: "4.25 rounds up", value: 4.25, text: "4.3" },
    { name: "4.35 rounds up, unlike toFixed", value: 4.35, text: "4.4" },
    { name: "5 keeps a decimal", value: 5, text: "5.0" },
    { name: "none", value: undefined, text: "—" },
    { name: "a text is no rating", value: "5", text: "—" },
    { name: "NaN is no rating", value: Number.NaN, text: "—" },
    { name: "above 5 is no rating", value: 7, text: "—" },
    { name: "0 is no rating", value: 0, text: "—" },
  ])("$name", ({ value, text }) => {
    expect(ratingText(value)).toBe(text);
  });

  it.each([
    { name: "horror after joining", values: [4.9, 4.5, 4.7, 4.8], mean: 4.7, rated: 4 },
    { name: "two of three rated", values: [4.0, 5.0, undefined], mean: 4.5, rated: 2 },
    { name: "halves of the mean go up", values: [4.3, 4.4], mean: 4.4, rated: 2 },
    { name: "bad values count as none", values: ["5", Number.NaN, 3], mean: 3, rated: 1 },
    { name: "no ratings", values: [undefined, null], mean: undefined, rated: 0 },
  ])("mean: $name", ({ values, mean, rated }) => {
    expect(meanRating(values)).toBe(mean);
    expect(ratedCount(values)).toBe(rated);
  });
});

describe("room form rules", () => {
  const CS2 = 730;
  const DST = 322330;
  const STARDEW = 413150;
  it.each([
    { name: "CS2 in capitals", search: "CS2", games: [CS2] },
    { name: "just cs", search: "cs", games: [CS2] },
    { name: "the app id", search: "730", games: [CS2] },
    { name: "don't with a plain apostrophe", search: "don't", games: [DST] },
    { name: "don’t with the typographic one", search: "don’t", games: [DST] },
    { name: "nothing", search: "zzz", games: [] },
  ])("search: $name", ({ search, games }) => {
    expect(searchGames(search)).toEqual(games);
  });

  it("an empty search offers every game in app-id order", () => {
    expect(searchGames("  ")[0]).toBe(570);
    expect(searchGames("")).toHaveLength(14);
  });

  it("Enter picks a lone match, and pressed again does not remove it", () => {
    const once = enterPick([], "stardew");
    expect(once).toEqual([STARDEW]);
    expect(enterPick(once, "stardew")).toEqual([STARDEW]);
  });

  it("Enter with several matches picks nothing", () => {
    expect(enterPick([], "a")).toEqual([]);
  });

  it.each([
    { name: "appends while under two", chosen: [CS2], game: DST, result: [CS2, DST] },
    { name: "removes a chosen one", chosen: [CS2, DST], game: CS2, result: [DST] },
    { name: "a third stays out", chosen: [CS2, DST], game: STARDEW, result: [CS2, DST] },
  ])("choosing $name", ({ chosen, game, result }) => {
    expect(toggleGame(chosen, game)).toEqual(result);
  });

  it.each([
    { name: "minimum 4", minimum: 4, initial: undefined, start: 4, disabled: [2, 3], submitOff: false },
    { name: "minimum 4 from a room of 6", minimum: 4, initial: 6, start: 6, disabled: [2, 3], submitOff: false },
    { name: "minimum 9", minimum: 9, initial: 4, start: 9, disabled: [2, 3, 4, 5, 6, 7, 8], submitOff: true },
  ])("seats with $name", ({ minimum, initial, start, disabled, submitOff }) => {
    expect(startCapacity(minimum, initial)).toBe(start);
    expect([2, 3, 4, 5, 6, 7, 8].filter((seats) => seatDisabled(seats, minimum))).toEqual(disabled);
    expect(submitDisabled(startCapacity(minimum, initial), minimum)).toBe(submitOff);
  });

  it.each([
    { name: "one player, open", players: 1, open: true, minimum: 1 },
    { name: "one player, closed", players: 1, open: false, minimum: 2 },
    { name: "group of three, closed", players: 3, open: false, minimum: 4 },
  ])("recruit minimum: $name", ({ players, open, minimum }) => {
    expect(recruitMinimum(players, open)).toBe(minimum);
  });
});

describe("feed paging and ages", () => {
  it.each([
    { total: 0, pages: 1 },
    { total: 50, pages: 1 },
    { total: 101, pages: 3 },
  ])("$total rooms make $pages pages", ({ total, pages }) => {
    expect(pageCount(total)).toBe(pages);
  });

  it("a page cuts fifty rows", () => {
    const rows = Array.from({ length: 101 }, (_, i) => i);
    expect(pageRows(rows, 2)).toEqual([100]);
    expect(pageRows(rows, 1)[0]).toBe(50);
  });

  it.each([
    { name: "the defaults", from: "18", to: "99", ok: true },
    { name: "empty From", from: "", to: "99", ok: false },
    { name: "below 18", from: "17", to: "99", ok: false },
    { name: "above 99", from: "18", to: "100", ok: false },
    { name: "fractional", from: "20.5", to: "99", ok: false },
    { name: "From above To", from: "40", to: "30", ok: false },
  ])("ages: $name", ({ from, to, ok }) => {
    const result = checkAges(from, to);
    expect(result.ok).toBe(ok);
    if (result.ok) expect(typeof result.min).toBe("number");
  });
});

describe("carousel sums", () => {
  it.each([
    { name: "last wraps to first", index: 6, step: 1, count: 7, next: 0 },
    { name: "first wraps to last", index: 0, step: -1, count: 7, next: 6 },
  ])("$name", ({ index, step, count, next }) => {
    expect(neighbour(index, step, count)).toBe(next);
  });

  it.each([
    { name: "9 rooms at index 8", index: 8, count: 9, start: 2, dots: 7 },
    { name: "3 rooms", index: 1, count: 3, start: 0, dots: 3 },
    { name: "20 rooms in the middle", index: 10, count: 20, start: 7, dots: 7 },
  ])("dots: $name", ({ index, count, start, dots }) => {
    expect(dotsWindow(index, count)).toEqual({ start, count: dots });
  });

  it.each([
    { name: "6 px is still a press", dx: 6, drag: false, step: 0 },
    { name: "40 px on a 300 px card snaps back", dx: -40, drag: true, step: 0 },
    { name: "48 px is at the threshold and snaps back", dx: -48, drag: true, step: 0 },
    { name: "60 px to the left shows the next card", dx: -60, drag: true, step: 1 },
    { name: "60 px to the right shows the previous card", dx: 60, drag: true, step: -1 },
  ])("drag: $name", ({ dx, drag, step }) => {
    expect(isDrag(dx)).toBe(drag);
    expect(releaseStep(dx, 300)).toBe(step);
  });

  it("a wide card needs 16 % of its width", () => {
    expect(releaseStep(-60, 400)).toBe(0);
    expect(releaseStep(-65, 400)).toBe(1);
  });

  it("fly-out goes at least 1.22 card widths", () => {
    expect(flyDistance(640, 640, 300)).toBeCloseTo(366);
    expect(flyDistance(900, 640, 300)).toBeCloseTo(395);
  });

  it("a drag turns the card at most 12 degrees and the preview stops at 0.94", () => {
    const pose = dragPose(-600, 300);
    expect(pose.direction).toBe(1);
    expect(pose.progress).toBe(0.94);
    expect(pose.transform).toBe("translateX(-528px) rotate(-12deg)");
  });

  it.each([
    { name: "incoming at 0", incoming: true, k: 0, shape: { factor: 1, scale: 0.84, opacity: 0.5, zIndex: 1, entering: false } },
    { name: "incoming at 1", incoming: true, k: 1, shape: { factor: 0, scale: 1, opacity: 1, zIndex: 1, entering: true } },
    { name: "receding at 1", incoming: false, k: 1, shape: { factor: 1.12, scale: 0.76, opacity: 0.22, zIndex: 0, entering: false } },
  ])("flank $name", ({ incoming, k, shape }) => {
    const got = flankShape(incoming, k);
    for (const [field, value] of Object.entries(shape)) {
      if (typeof value === "number") expect(got[field as keyof typeof got]).toBeCloseTo(value);
      else expect(got[field as keyof typeof got]).toBe(value);
    }
  });
});

describe("feedback panel rules", () => {
  it("reasons keep the order of choosing", () => {
    let tags = tickReason([], "fraud", true);
    tags = tickReason(tags, "spam", true);
    expect(tags).toEqual(["fraud", "spam"]);
    expect(tickReason(tags, "fraud", false)).toEqual(["spam"]);
  });

  it("a failed send keeps the rating, the reasons and the note", async () => {
    const before = { ...freshFeedback, rating: 2, formOpen: true, tags: ["spam" as const], note: "текст", sending: true };
    const ok = await runSend(() => Promise.reject(new Error("offline")), { action: "report", tags: ["spam"], note: "текст" });
    expect(ok).toBe(false);
    expect(afterSend(before, { action: "report", tags: ["spam"], note: "текст" }, ok, false)).toEqual({
      ...before,
      sending: false,
      status: SEND_FAILED,
    });
  });

  it.each([
    { name: "demo rating", demo: true, payload: { action: "rate" as const, stars: 3 }, status: "Демо · оценка на время просмотра" },
    { name: "live rating", demo: false, payload: { action: "rate" as const, stars: 3 }, status: "Оценка сохранена" },
    { name: "demo report", demo: true, payload: { action: "report" as const, tags: ["spam" as const], note: "" }, status: "Демо · жалоба не отправлена" },
    { name: "live report", demo: false, payload: { action: "report" as const, tags: ["spam" as const], note: "" }, status: "Жалоба отправлена модератору" },
  ])("$name done", ({ demo, payload, status }) => {
    const state = afterSend({ ...freshFeedback, formOpen: true, tags: ["spam"], note: "x", sending: true }, payload, true, demo);
    expect(state.status).toBe(status);
    expect(state.sending).toBe(false);
    if (payload.action === "rate") expect(state.rating).toBe(3);
    else expect(state).toMatchObject({ formOpen: false, tags: [], note: "" });
  });

  it.each([
    { name: "true", answer: Promise.resolve(true), ok: true },
    { name: "false", answer: Promise.resolve(false), ok: false },
  ])("a send answering $name", async ({ answer, ok }) => {
    expect(await runSend(() => answer, { action: "rate", stars: 1 })).toBe(ok);
  });
});
