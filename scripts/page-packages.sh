#!/usr/bin/env bash
# Installs the Node packages of the given folder (default web/) with npm ci, but only when its package files
# or the Node version changed since the last install there; the stamp lives inside node_modules, which npm ci
# replaces, so a failed or partial install leaves no stamp behind.
set -euo pipefail
web="${1:-web}"
stamp="$web/node_modules/.morvast-install-stamp"
state="$(cat "$web/package.json" "$web/package-lock.json" | sha256sum | cut -d' ' -f1) node $(node --version)"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$state" ]; then
  exit 0
fi
(cd "$web" && npm ci --no-audit --no-fund)
# A folder without dependencies gets no node_modules from npm ci.
mkdir -p "$web/node_modules"
printf '%s\n' "$state" > "$stamp"
