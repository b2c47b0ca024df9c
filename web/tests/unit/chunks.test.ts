// @vitest-environment node
import { describe, expect, it } from "vitest";
import { chunkFor, voiceOnlyIcons } from "../../vite.config";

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
    ["/w/web/src/main/audio/remoteSeat.tsx", "Pilot"],
    ["/w/web/src/main/audio/personView.tsx", "Pilot"],
    ["/w/web/src/main/audio/audioDock.tsx", undefined],
    ["/w/web/src/main/main.tsx", undefined],
    ["/w/web/node_modules/lucide-preact/dist/esm/icons/x.js", undefined],
    ["/w/web/src/overlay/main.ts", undefined],
  ])("%s goes to %s", (id, chunk) => {
    expect(chunkFor(id)).toBe(chunk);
  });

  it("puts an icon that only the voice module draws into the voice module", () => {
    const icons = voiceOnlyIcons([
      { path: "/w/web/src/pilot/entryForm.tsx", text: 'import { FolderOpen, Lock, type LucideIcon } from "lucide-preact";' },
      { path: "C:\\w\\web\\src\\pilot\\index.tsx", text: 'import {\n  Trash2,\n  X,\n} from "lucide-preact";' },
      { path: "/w/web/src/main/shell/pageShell.tsx", text: 'import { Lock, X } from "lucide-preact";' },
    ]);
    expect([...icons].sort()).toEqual(["folder-open", "trash-2"]);
    expect(chunkFor("/w/web/node_modules/lucide-preact/dist/esm/icons/folder-open.mjs", icons)).toBe("Pilot");
    expect(chunkFor("/w/web/node_modules/lucide-preact/dist/esm/icons/lock.mjs", icons)).toBeUndefined();
  });
});
