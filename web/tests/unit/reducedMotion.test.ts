import { afterEach, describe, expect, it, vi } from "vitest";

const original = window.matchMedia;

afterEach(() => {
  window.matchMedia = original;
});

async function freshModule() {
  vi.resetModules();
  return import("../../src/main/components/reducedMotion");
}

describe("systemReducedMotion", () => {
  it("is false when the browser offers no media queries", async () => {
    Object.defineProperty(window, "matchMedia", { value: undefined, configurable: true, writable: true });
    const { systemReducedMotion } = await freshModule();
    expect(systemReducedMotion()).toBe(false);
  });

  it("asks once and then follows the system setting", async () => {
    let listener: ((event: { matches: boolean }) => void) | undefined;
    const matchMedia = vi.fn((query: string) => ({
      matches: query === "(prefers-reduced-motion)",
      addEventListener: (_: string, callback: (event: { matches: boolean }) => void) => {
        listener = callback;
      },
    }));
    window.matchMedia = matchMedia as unknown as typeof window.matchMedia;
    const { systemReducedMotion } = await freshModule();
    expect(systemReducedMotion()).toBe(true);
    listener!({ matches: false });
    expect(systemReducedMotion()).toBe(false);
    expect(matchMedia).toHaveBeenCalledOnce();
  });
});
