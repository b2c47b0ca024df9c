// The one way a piece drops a stale reply: each request takes a stamp, and the reply counts only while its
// stamp still holds. `drop` makes every stamp taken so far stale (the room was left, the module closed).
export class Stamps {
  private issued = 0;
  private dropped = 0;
  private applied = 0;

  /** A stamp for a new request. */
  next(): number {
    this.issued += 1;
    return this.issued;
  }

  /** The stamp taken last. */
  get latest(): number {
    return this.issued;
  }

  /** Whether no later stamp was taken and nothing dropped it: only the newest request counts. */
  current(stamp: number): boolean {
    return stamp === this.issued && stamp > this.dropped;
  }

  /** Whether nothing dropped it; later requests may be in flight. */
  live(stamp: number): boolean {
    return stamp > this.dropped;
  }

  /** Whether the reply is newer than every reply applied so far; if so it is the one applied now. */
  accept(stamp: number): boolean {
    if (!this.live(stamp) || stamp <= this.applied) return false;
    this.applied = stamp;
    return true;
  }

  drop(): void {
    this.dropped = this.issued;
  }
}
