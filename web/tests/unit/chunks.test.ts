// @vitest-environment node
import { describe, expect, it } from "vitest";
import { chunkFor } from "../../vite.config";

describe("chunkFor", () => {
  it.each([
    ["/w/web/node_modules/preact/dist/preact.module.js", "index"],
    ["/w/web/node_modules/preact/hooks/dist/hooks.module.js", "index"],
    ["/w/web/node_modules/@fontsource-variable/nunito/index.css", "index"],
    ["/w/web/src/shared/bridge.ts", "index"],
    ["C:\\w\\web\\src\\shared\\avatar.ts", "index"],
    ["/w/web/node_modules/livekit-client/dist/livekit-client.esm.mjs", "Pilot"],
    ["/w/web/src/pilot/index.ts", "Pilot"],
    ["/w/web/src/pilot/pilot.css", "Pilot"],
    ["/w/web/src/main/main.tsx", undefined],
    ["/w/web/node_modules/lucide-preact/dist/esm/icons/x.js", undefined],
    ["/w/web/src/overlay/main.ts", undefined],
  ])("%s goes to %s", (id, chunk) => {
    expect(chunkFor(id)).toBe(chunk);
  });
});
