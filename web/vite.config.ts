import { resolve } from "node:path";
import { defineConfig } from "vitest/config";
import { readDeploymentSettings } from "./scripts/deploymentSettings";

// Which output chunk a module belongs to: the shared script carries the component library, the page
// bridge client and the avatar helpers for both pages; the voice module carries the media client.
export function chunkFor(id: string): string | undefined {
  const path = id.replaceAll("\\", "/");
  if (path.includes("/node_modules/livekit-client/") || path.includes("/src/pilot/")) return "Pilot";
  if (
    path.includes("/node_modules/preact/") ||
    path.includes("/node_modules/@fontsource-variable/") ||
    path.includes("/src/shared/")
  ) {
    return "index";
  }
  return undefined;
}

// Build-time constants of the page code; page fixtures built with their own config need them too.
export const pageDefine = { __MORVAST_DEPLOYMENT__: JSON.stringify(readDeploymentSettings()) };

export default defineConfig({
  define: pageDefine,
  esbuild: { jsx: "automatic", jsxImportSource: "preact" },
  build: {
    // The native build points this at its own build folder.
    outDir: process.env.MORVAST_DIST_DIR ?? "dist",
    chunkSizeWarningLimit: 1024,
    emptyOutDir: true,
    // The program's engine: Qt 6.4 WebEngine is Chromium 102.
    target: "chrome102",
    modulePreload: { polyfill: false },
    rollupOptions: {
      input: {
        index: resolve(__dirname, "index.html"),
        overlay: resolve(__dirname, "overlay.html"),
      },
      // A module the voice module shares with the main page stays with the main page.
      output: { manualChunks: chunkFor, onlyExplicitManualChunks: true },
    },
  },
  test: {
    environment: "jsdom",
    include: ["tests/unit/**/*.test.ts", "tests/unit/**/*.test.tsx"],
  },
});
