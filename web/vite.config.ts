import { readdirSync, readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { defineConfig } from "vitest/config";
import { readDeploymentSettings } from "./scripts/deploymentSettings";

/** The icon files ("folder-open") of the icons that the voice module's sources import and the other pages' do not. */
export function voiceOnlyIcons(sources: readonly { path: string; text: string }[]): Set<string> {
  const used = (voice: boolean) =>
    new Set(
      sources
        .filter((source) => source.path.replaceAll("\\", "/").includes("/src/pilot/") === voice)
        .flatMap((source) => [...source.text.matchAll(/import\s*\{([^}]*)\}\s*from\s*"lucide-preact"/g)])
        .flatMap((match) => match[1].split(","))
        .map((name) => name.trim())
        .filter((name) => name !== "" && !name.startsWith("type ")),
    );
  const elsewhere = used(false);
  const fileOf = (name: string) => name.replace(/([a-z0-9])([A-Z])/g, "$1-$2").replace(/([a-zA-Z])([0-9])/g, "$1-$2").toLowerCase();
  return new Set([...used(true)].filter((name) => !elsewhere.has(name)).map(fileOf));
}

function pageSources(folder: string): { path: string; text: string }[] {
  return readdirSync(folder, { withFileTypes: true, recursive: true })
    .filter((entry) => entry.isFile() && /\.tsx?$/.test(entry.name))
    .map((entry) => {
      const path = join(entry.parentPath, entry.name);
      return { path, text: readFileSync(path, "utf8") };
    });
}

const voiceIcons = voiceOnlyIcons(pageSources(resolve(__dirname, "src")));

// Which output chunk a module belongs to: the shared script carries the component library, the page
// bridge client and the avatar helpers for both pages; the voice module carries the media client and the
// icons only it draws (left alone they would form a file of their own).
export function chunkFor(id: string, icons: ReadonlySet<string> = voiceIcons): string | undefined {
  const path = id.replaceAll("\\", "/");
  if (path.includes("/node_modules/livekit-client/") || path.includes("/src/pilot/")) return "Pilot";
  // The seats of live calls (faces and remote voices) are drawn only by the voice module.
  if (/\/src\/main\/audio\/(?:remoteSeat|personView)\./.test(path)) return "Pilot";
  const icon = /\/node_modules\/lucide-preact\/dist\/esm\/icons\/([a-z0-9-]+)\.m?js$/.exec(path);
  if (icon && icons.has(icon[1])) return "Pilot";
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
      output: { manualChunks: (id) => chunkFor(id), onlyExplicitManualChunks: true },
    },
  },
  test: {
    environment: "jsdom",
    include: ["tests/unit/**/*.test.ts", "tests/unit/**/*.test.tsx"],
  },
});
