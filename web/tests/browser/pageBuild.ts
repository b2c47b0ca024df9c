// Page builds for the browser tests: the pages themselves or a fixture with its own config.
import { join, resolve } from "node:path";
import { build, type InlineConfig } from "vite";

export const WEB_ROOT = resolve(__dirname, "../..");
export const OUTPUT = join(WEB_ROOT, "test-output");

export async function buildInto(outDir: string, config: InlineConfig = {}): Promise<string> {
  await build({ root: WEB_ROOT, logLevel: "warn", ...config, build: { outDir, emptyOutDir: true, ...config.build } });
  return resolve(outDir);
}
