// Extra memory of the overlay window: the proportional set size (PSS) of the program and its
// web engine processes before the overlay window exists and after it is built and shown, in one run.
// Usage: node --experimental-websocket overlay_memory_bench.mjs <program> <x_probe>
import { runSession } from "../../tests/overlay/e2e/program_session.mjs";
import { pssKiB } from "../pss.mjs";

const SETTLE_MS = 4000;
const TARGET_MB = 30;

const settle = () => new Promise((resolve) => setTimeout(resolve, SETTLE_MS));
await runSession(async (session) => {
  const mainPage = await session.page("index.html");
  await settle();
  const before = pssKiB(session.process.pid);

  await mainPage.evaluate(`window.__MORVAST_IPC__.invoke("sync_overlay", { players: [{ id: "self", name: "Lera" }] })`);
  await session.startGame("Valve001");
  await session.overlayOnScreen();
  const overlayPage = await session.page("overlay.html");
  await settle();
  const after = pssKiB(session.process.pid);

  const extraMB = (after - before) / 1024;
  console.log(`program PSS without overlay window  ${(before / 1024).toFixed(1)} MB (baseline)`);
  console.log(`program PSS with overlay window     ${(after / 1024).toFixed(1)} MB`);
  console.log(`extra for the overlay window         ${extraMB.toFixed(1)} MB = ${(after / before).toFixed(3)} x baseline; target <= ${TARGET_MB} MB`);
  mainPage.close();
  overlayPage.close();
  return extraMB <= TARGET_MB ? 0 : 2;
});
