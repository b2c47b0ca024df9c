// The test build against its doubles: the Steam commands reach the Steam double's process, and the
// voice link trusts the authority the build made, at 127.0.0.1, and no other. Runs in a network
// namespace of its own (CTest), so the fixed ports never clash with another run on the machine.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:https";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startDisplay, launchTestBuild, openMainPage, startSteamDouble } from "./harness.mjs";
import { waitFor } from "./cdp.mjs";
import { pageActions } from "./pageActions.mjs";

const VOICE_PORT = 17883;
const appDetails = readFileSync(new URL("../steam/fixtures/appdetails_570.json", import.meta.url), "utf8");
const keys = mkdtempSync(join(tmpdir(), "morvast-testbuild-"));
let display;
let steam;
let program;
let page;
let invoke;

const openssl = (...args) => execFileSync("openssl", args, { cwd: keys, stdio: ["ignore", "pipe", "pipe"] });

// A certificate for IP 127.0.0.1 from the authority in `authority` (cert and key files).
function loopbackCertificate(name, authority) {
  openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
    "-keyout", `${name}.key`, "-out", `${name}.csr`, "-subj", "/CN=127.0.0.1");
  writeFileSync(join(keys, `${name}.ext`), "subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n");
  openssl("x509", "-req", "-in", `${name}.csr`, "-CA", authority.cert, "-CAkey", authority.key,
    "-set_serial", String(Date.now()), "-days", "1", "-extfile", `${name}.ext`, "-out", `${name}.pem`);
  return { cert: readFileSync(join(keys, `${name}.pem`)), key: readFileSync(join(keys, `${name}.key`)) };
}

function strangerAuthority() {
  openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "1",
    "-keyout", "stranger-ca.key", "-out", "stranger-ca.pem", "-subj", "/CN=Stranger",
    "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign");
  return { cert: join(keys, "stranger-ca.pem"), key: join(keys, "stranger-ca.key") };
}

// A voice host on 127.0.0.1:17883 that records what reaches it and answers every request with JSON.
async function startVoiceHost(identity) {
  const seen = [];
  const server = createServer(identity, (request, response) => {
    let body = "";
    request.on("data", (chunk) => (body += chunk));
    request.on("end", () => {
      seen.push({ method: request.method, url: request.url, body });
      response.writeHead(200, {
        "Content-Type": "application/json",
        "Access-Control-Allow-Origin": "*",
        Connection: "close",
      });
      response.end(JSON.stringify({ answered: request.url }));
    });
  });
  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(VOICE_PORT, "127.0.0.1", resolve);
  });
  return { seen, stop: () => new Promise((resolve) => server.close(resolve)) };
}

// A POST from the page through the local proxy, as the pages reach the voice host.
const postThroughProxy = (address, path) =>
  page.evaluate(`fetch(${JSON.stringify(address + path)}, { method: "POST", body: "{}" })
    .then(async (response) => ({ status: response.status, body: await response.text() }),
          (error) => ({ failed: String(error) }))`);

before(async () => {
  display = await startDisplay();
  steam = await startSteamDouble();
  program = await launchTestBuild({ display: display.display });
  page = await openMainPage(program);
  ({ invoke } = pageActions(page));
});

after(async () => {
  page?.close();
  await program?.stop();
  await steam?.stop();
  display?.stop();
  rmSync(keys, { recursive: true, force: true });
});

test("game_preview answers with the app details the Steam double was given", async () => {
  await steam.serve("/api/appdetails", { body: appDetails, headers: { "Content-Type": "application/json" } });
  const data = JSON.parse(appDetails)["570"].data;
  assert.deepEqual(await invoke("game_preview", { appId: 570, english: false }), {
    ok: true,
    value: { screenshots: data.screenshots, short_description: data.short_description },
  });
  assert.equal((await steam.requests()).at(-1), "/api/appdetails?appids=570&l=russian&filters=basic,screenshots");
});

test("a reply scripted per path reaches the command as its failure", async () => {
  const cases = [
    { name: "service unavailable", reply: { status: 503, body: appDetails }, error: "Steam unavailable" },
    { name: "not JSON", reply: { body: "<html>maintenance</html>" }, error: "Steam response" },
    { name: "held past the preview's 7 s", reply: { body: appDetails, delay_ms: 9000 }, error: "Steam unavailable" },
  ];
  for (const { name, reply, error } of cases) {
    await steam.serve("/api/appdetails", reply);
    assert.deepEqual(await invoke("game_preview", { appId: 570, english: true }), { ok: false, error, type: "string" }, name);
  }
});

test("the store page the program opens is the double's", async () => {
  assert.deepEqual(await invoke("open_store", { appId: 570 }), { ok: true, value: null });
  const opened = await waitFor(() => program.opened().at(-1), { what: "the opened address" });
  assert.equal(opened, "https://127.0.0.1:17884/app/570/");
});

const STEAM_ID = "76561197960287930";
const escaped = (text) => text.replace(/[.*+?^${}()|[\]\\/]/g, "\\$&");
// A command's answer and how long the page waited for it.
const timedInvoke = (name, args) =>
  page.evaluate(`(async () => {
    const started = performance.now();
    const answer = await window.__MORVAST_IPC__.invoke(${JSON.stringify(name)}, ${JSON.stringify(args)})
      .then((value) => ({ ok: true, value }), (error) => ({ ok: false, error, type: typeof error }));
    return { answer, ms: performance.now() - started };
  })()`);

test("with no program registered for steam: links the chat link is refused before xdg-open runs", async () => {
  const before = program.opened().length;
  assert.deepEqual(await invoke("steam_chat", { id: STEAM_ID }), { ok: false, error: "Steam unavailable", type: "string" });
  assert.equal(program.opened().length, before);
});

test("a link the opener cannot open is refused: Steam unavailable for the chat, the opener's message for the rest", async () => {
  program.registerScheme("steam");
  program.setOpener({ status: 3 });
  const before = program.opened().length;
  const chat = await timedInvoke("steam_chat", { id: STEAM_ID });
  assert.deepEqual(chat.answer, { ok: false, error: "Steam unavailable", type: "string" });
  const pages = [
    ["open_store", { appId: 570 }, "https://127.0.0.1:17884/app/570/"],
    ["open_profile", { path: "id/lera" }, "https://127.0.0.1:17884/id/lera/"],
    ["steam_privacy", {}, "https://127.0.0.1:17884/my/edit/settings/"],
  ];
  for (const [name, args, address] of pages) {
    const { answer, ms } = await timedInvoke(name, args);
    assert.equal(answer.ok, false, name);
    const message = `^Failed to open URL ${escaped(address)}: xdg-open ended with status 3 \\(no program can open it\\)$`;
    assert.match(answer.error, new RegExp(message), name);
    console.log(`${name} refused after ${ms.toFixed(1)} ms`);
  }
  console.log(`steam_chat refused after ${chat.ms.toFixed(1)} ms`);
  assert.equal(program.opened().length, before + 4, "the opener ran for each");
});

test("an opened link reaches the opener as it stands, with only standard input, output and error open", async () => {
  // The proxy's sockets are open from here on.
  assert.equal((await invoke("voice_endpoint", {})).ok, true);
  program.setOpener({ status: 0 });
  const opens = [
    ["steam_chat", { id: STEAM_ID }, `steam://friends/message/${STEAM_ID}`],
    ["open_store", { appId: 730 }, "https://127.0.0.1:17884/app/730/"],
  ];
  for (const [name, args, address] of opens) {
    assert.deepEqual(await invoke(name, args), { ok: true, value: null }, name);
    await waitFor(() => program.opened().at(-1) === address, { what: `${address} opened` });
    assert.deepEqual(program.openerDescriptors(), [0, 1, 2], name);
  }
});

test("an opener that keeps running, as a browser does, has taken the link: the command does not wait for it", async () => {
  program.setOpener({ hold: 30 });
  const { answer, ms } = await timedInvoke("open_store", { appId: 413150 });
  assert.deepEqual(answer, { ok: true, value: null });
  assert.ok(ms < 5000, `answered after ${ms} ms`);
  console.log(`open_store with a lasting opener answered after ${ms.toFixed(1)} ms`);
  program.setOpener();
});

test("voice_endpoint answers with the same loopback base address each time", async () => {
  const first = await invoke("voice_endpoint", {});
  assert.equal(first.ok, true, first.error);
  assert.match(first.value, /^http:\/\/127\.0\.0\.1:\d+\/[0-9a-f]{32}$/);
  assert.deepEqual(await invoke("voice_endpoint", {}), first);
});

test("the voice link reaches 127.0.0.1 under the build's test authority and refuses any other", async () => {
  const { value: address } = await invoke("voice_endpoint", {});
  const trusted = await startVoiceHost(
    loopbackCertificate("trusted", { cert: process.env.MORVAST_TEST_AUTHORITY_CERT, key: process.env.MORVAST_TEST_AUTHORITY_KEY }),
  );
  try {
    assert.deepEqual(await postThroughProxy(address, "/rooms"), { status: 200, body: '{"answered":"/rooms"}' });
    assert.deepEqual(trusted.seen, [{ method: "POST", url: "/rooms", body: "{}" }]);
  } finally {
    await trusted.stop();
  }

  const stranger = await startVoiceHost(loopbackCertificate("stranger", strangerAuthority()));
  try {
    const refused = await postThroughProxy(address, "/rooms");
    assert.ok(refused.failed || refused.status >= 500, JSON.stringify(refused));
    assert.deepEqual(stranger.seen, []);
  } finally {
    await stranger.stop();
  }
});
