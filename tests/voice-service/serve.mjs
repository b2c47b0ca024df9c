#!/usr/bin/env node
// Runs the stand-in voice service alone.
//   node serve.mjs --ca-cert CA.pem --ca-key CA.key [--port 17883]   TLS as the voice host, certificate for 127.0.0.1
//   node serve.mjs --cert CERT.pem --key KEY.pem [--port 17883]      TLS with a certificate of one's own
//   node serve.mjs --plain [--port 0]                                plain HTTP under a token path
import { readFileSync } from "node:fs";
import { parseArgs } from "node:util";
import { issueCertificate } from "./src/certificate.mjs";
import { startVoiceService, VOICE_HOST_PORT } from "./src/service.mjs";
import { seededPlayers } from "./src/store.mjs";
import { blockedPairCode, expiredPairCode, pairCodes } from "./src/routes/ticket.mjs";

const { values } = parseArgs({
  options: {
    "ca-cert": { type: "string" },
    "ca-key": { type: "string" },
    cert: { type: "string" },
    key: { type: "string" },
    plain: { type: "boolean", default: false },
    port: { type: "string" },
  },
});

function tlsFiles() {
  if (values.plain) return undefined;
  if (values.cert && values.key) return { cert: readFileSync(values.cert), key: readFileSync(values.key) };
  if (values["ca-cert"] && values["ca-key"]) return issueCertificate({ caCert: values["ca-cert"], caKey: values["ca-key"] });
  console.error("Give --ca-cert and --ca-key, or --cert and --key, or --plain");
  process.exit(2);
}

const tls = tlsFiles();
const port = values.port !== undefined ? Number(values.port) : tls ? VOICE_HOST_PORT : 0;
const service = await startVoiceService({ tls, port });
console.log(`Voice service at ${service.endpoint}`);
for (const player of seededPlayers) console.log(`  ${player.name}: ${player.code}${player.blocked ? " (blocked)" : ""}`);
for (const { code, pair, role } of pairCodes) console.log(`  pair ${pair} ${role}: ${code}`);
console.log(`  pair code expired: ${expiredPairCode}, blocked: ${blockedPairCode}`);
process.on("SIGINT", () => service.close().then(() => process.exit(0)));
process.on("SIGTERM", () => service.close().then(() => process.exit(0)));
