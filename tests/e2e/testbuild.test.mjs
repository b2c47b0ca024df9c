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
  // The opener runs in the background: the command answers before the log has the line.
  const opened = await waitFor(() => program.opened().at(-1), { what: "the opened address" });
  assert.equal(opened, "https://127.0.0.1:17884/app/570/");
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
