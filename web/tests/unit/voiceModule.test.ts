import { beforeEach, describe, expect, it, vi } from "vitest";

const pilotPath = "../../src/pilot/index";

// Each test gets a fresh loader and a fresh stand-in for the voice module whose first `failures`
// loads fail the way a failed preload does.
function standIn(failures: number) {
  const loads = { count: 0 };
  vi.doMock(pilotPath, () => {
    loads.count += 1;
    if (loads.count <= failures) throw new Error("Unable to preload CSS for /assets/Pilot.css");
    return { VoiceModule: "module" };
  });
  return loads;
}

beforeEach(() => {
  vi.resetModules();
  vi.doUnmock(pilotPath);
});

describe("loadVoiceModule", () => {
  it("loads the module once however often it is asked for", async () => {
    const loads = standIn(0);
    const { loadVoiceModule } = await import("../../src/load/voiceModule");
    const [first, second] = await Promise.all([loadVoiceModule(), loadVoiceModule()]);
    expect(first).toBe(second);
    expect(await loadVoiceModule()).toBe(first);
    expect(loads.count).toBe(1);
    expect(first.VoiceModule).toBe("module");
  });

  it("fails with the load's error and tries again on the next call", async () => {
    const loads = standIn(1);
    const { loadVoiceModule } = await import("../../src/load/voiceModule");
    // The test runner wraps the stand-in's error in its own; the rejection is what matters.
    await expect(loadVoiceModule()).rejects.toThrow();
    const module = await loadVoiceModule();
    expect(module.VoiceModule).toBe("module");
    expect(loads.count).toBe(2);
  });
});
