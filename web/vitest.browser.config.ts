import { defineConfig } from "vitest/config";

// Browser tests drive Debian's Chromium against the built pages; they run in Node, one file at a time.
export default defineConfig({
  test: {
    environment: "node",
    include: ["tests/browser/**/*.test.ts"],
    testTimeout: 30_000,
    hookTimeout: 120_000,
    fileParallelism: false,
  },
});
