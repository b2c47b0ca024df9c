#!/bin/sh
# Makes the test build's throw-away voice authority (ECDSA P-256): ca.pem and its key ca.key. The
# voice service for tests issues its loopback certificate from it when it starts. Long-lived, so
# that an old build tree keeps working; only the test build trusts it.
set -eu
out="$1"
mkdir -p "$out"
cd "$out"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 3650 \
  -keyout ca.key -out ca.pem -subj "/CN=MORVAST test voice authority" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
