// Browser tests: the built pages served on localhost, driven in Chromium through Playwright.
// MORVAST_DIST_DIR names the page build to serve (default: a fresh build into test-output/);
// MORVAST_CHROMIUM the browser.
import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    environment: "node",
    include: ["tests/browser/**/*.test.ts"],
    globalSetup: ["tests/browser/globalSetup.ts"],
    testTimeout: 30_000,
    hookTimeout: 120_000,
    // One browser per test file; files run one after another to stay light on a shared machine.
    fileParallelism: false,
  },
});
