#!/bin/sh
# Runs every media test file of the voice service for tests, each in its own network namespace.
set -eu
cd "$(dirname "$0")"
if [ ! -d ../node_modules/werift ]; then
  echo "tests/voice-service has no node_modules: run npm ci there (scripts/install.sh does)" >&2
  exit 1
fi
status=0
for file in *.test.mjs; do
  echo "# $file"
  ./run-in-netns.sh node --test-reporter=spec "$file" || status=1
done
exit "$status"
