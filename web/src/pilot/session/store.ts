// A small store: one immutable snapshot, replaced only through `set`, and its listeners told once per change.
// A change made while the listeners are being told is told in the next round of the same call.
export type Listener<T> = (next: T, before: T) => void;

export class Store<T extends object> {
  private snapshot: Readonly<T>;
  private readonly listeners = new Set<Listener<Readonly<T>>>();
  private telling = false;
  private shut = false;

  constructor(initial: T) {
    this.snapshot = Object.freeze({ ...initial });
  }

  get state(): Readonly<T> {
    return this.snapshot;
  }

  /** Once closed, nothing is stored any more: a late reply finds a closed store. */
  get closed(): boolean {
    return this.shut;
  }

  set(patch: Partial<T>): void {
    if (this.shut) return;
    const before = this.snapshot;
    const keys = Object.keys(patch) as (keyof T)[];
    if (keys.every((key) => Object.is(patch[key], before[key]))) return;
    this.snapshot = Object.freeze({ ...before, ...patch });
    if (this.telling) return;
    this.telling = true;
    try {
      let told = before;
      while (told !== this.snapshot) {
        const next = this.snapshot;
        for (const listener of [...this.listeners]) listener(next, told);
        told = next;
      }
    } finally {
      this.telling = false;
    }
  }

  subscribe(listener: Listener<Readonly<T>>): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  close(): void {
    this.shut = true;
    this.listeners.clear();
  }
}
