// A server certificate for an IP address, issued by the build's test authority with the openssl tool.
import { execFileSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export function issueCertificate({ caCert, caKey, address = "127.0.0.1" }) {
  const folder = mkdtempSync(join(tmpdir(), "morvast-voice-cert-"));
  try {
    const key = join(folder, "key.pem");
    const request = join(folder, "request.pem");
    const cert = join(folder, "cert.pem");
    const extensions = join(folder, "ext.cnf");
    writeFileSync(extensions, `subjectAltName=IP:${address}\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n`);
    const run = (args) => execFileSync("openssl", args, { stdio: ["ignore", "ignore", "pipe"] });
    run(["ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", key]);
    run(["req", "-new", "-key", key, "-subj", `/CN=${address}`, "-out", request]);
    // A random serial of its own: a serial file beside the authority is read and rewritten by every
    // issue, and suites that start at once would read it half written.
    const serial = `0x${randomBytes(16).toString("hex")}`;
    run(["x509", "-req", "-in", request, "-CA", caCert, "-CAkey", caKey, "-set_serial", serial, "-days", "2",
      "-sha256", "-extfile", extensions, "-out", cert]);
    return { cert: readFileSync(cert, "utf8") + readFileSync(caCert, "utf8"), key: readFileSync(key, "utf8") };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}
