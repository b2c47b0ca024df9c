/** A rating counts only as a number from 1 to 5; anything else is no rating. */
export function validRating(value: unknown): number | undefined {
  return typeof value === "number" && Number.isFinite(value) && value >= 1 && value <= 5 ? value : undefined;
}

/** Tenths, halves going up, computed on integers so that 4.35 gives 4.4 and not the float's 4.3. */
function tenths(value: number): number {
  return Math.floor(Math.round(value * 1000) / 100 + 0.5);
}

/** One decimal with a half going up; "—" for no rating. */
export function ratingText(value: unknown): string {
  const rating = validRating(value);
  if (rating === undefined) return "—";
  const t = tenths(rating);
  return `${Math.floor(t / 10)}.${t % 10}`;
}

/** The mean of the present ratings: each to tenths, averaged, the average to the nearest tenth (halves up). */
export function meanRating(values: readonly unknown[]): number | undefined {
  const present = values.map(validRating).filter((value): value is number => value !== undefined);
  if (present.length === 0) return undefined;
  const sum = present.reduce((total, value) => total + tenths(value), 0);
  return Math.floor(sum / present.length + 0.5) / 10;
}

export function ratedCount(values: readonly unknown[]): number {
  return values.filter((value) => validRating(value) !== undefined).length;
}
