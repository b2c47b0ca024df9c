#!/usr/bin/env bash
# Sets everything up on a fresh Debian machine, builds, and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install.sh
bash scripts/build.sh
exec ./build/morvast
