// A test build that takes part in calls: its fake microphone plays a tone of its own in speech-like
// bursts, and a tap listens to everything its pages play. The engine gets fake devices and loopback
// candidates only; the microphone grant stays the host's own.
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchTestBuild, openMainPage } from "./harness.mjs";
import { waitFor } from "./cdp.mjs";
import { pageActions } from "./pageActions.mjs";
import { toneWav } from "../../web/tests/browser/fixtures/toneWav.mjs";

const tap = readFileSync(new URL("../../web/tests/browser/fixtures/voiceTap.js", import.meta.url), "utf8");
const js = (value) => JSON.stringify(value);
const scratch = mkdtempSync(join(tmpdir(), "morvast-voice-e2e-"));
process.on("exit", () => rmSync(scratch, { recursive: true, force: true }));

function engineSwitches(hz) {
  const wav = join(scratch, `tone${hz}.wav`);
  writeFileSync(wav, toneWav(hz, { seconds: 6 }));
  return [
    "--use-fake-device-for-media-stream",
    `--use-file-for-fake-audio-capture=${wav}`,
    "--allow-loopback-in-peer-connection",
    "--disable-features=WebRtcHideLocalIpsWithMdns",
  ].join(" ");
}

/** One program with its tone, the given page storage and the tap in place before its pages load; a given
 * home is the data folder of an earlier start. */
export async function startVoiceSide({ display, hz, stored, shots, home }) {
  const program = await launchTestBuild({ display, home, env: { QTWEBENGINE_CHROMIUM_FLAGS: engineSwitches(hz) } });
  const page = await openMainPage(program);
  await page.send("Page.enable");
  await page.send("Page.addScriptToEvaluateOnNewDocument", { source: tap });
  await page.evaluate(`(() => { for (const [k, v] of Object.entries(${js(stored)})) localStorage.setItem(k, v); location.reload(); })()`).catch(() => undefined);
  await waitFor(() => page.evaluate(`document.readyState === "complete" && !!window.voiceTap && !!document.querySelector(".app header")`), {
    what: "the reloaded page",
  });
  const actions = pageActions(page, { shots });
  /** The loudest reading within `ms`, of one note when given. */
  const tone = (ms = 1200, note) => page.evaluate(`window.voiceTap.tone(${ms}, ${note ?? "undefined"})`);
  return {
    program,
    page,
    ...actions,
    tone,
    /** Waits until the page plays the note above -60 dBFS; with `among`, it may sound under louder notes. */
    async hears(hz, { among = false, timeout = 20000 } = {}) {
      let last = null;
      const heard = await waitFor(
        async () => {
          last = await tone(1200, among ? hz : undefined);
          return last && last.db > -60 && Math.abs(last.hz - hz) / hz <= 0.02;
        },
        { timeout, interval: 10, what: `${hz} Hz` },
      ).catch(() => false);
      assert.ok(heard, `expected ${hz} Hz above -60 dBFS, heard ${js(last)}`);
    },
    async stop() {
      page.close();
      await program.stop();
    },
  };
}
