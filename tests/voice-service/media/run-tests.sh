#!/bin/sh
# Runs every media test file of the voice service for tests, each in its own network namespace.
# Each file runs in the test runner's own process: @roamhq/wrtc is not stable in the runner's child processes.
set -eu
cd "$(dirname "$0")"
if [ ! -d ../node_modules/@roamhq/wrtc ]; then
  echo "tests/voice-service has no node_modules: run npm ci there (scripts/install.sh does)" >&2
  exit 1
fi
summary=$(mktemp)
trap 'rm -f "$summary"' EXIT
status=0
for file in *.test.mjs; do
  echo "# $file"
  code=0
  ./run-in-netns.sh node --test-reporter=spec --test-reporter-destination=stdout \
    --test-reporter=tap --test-reporter-destination="$summary" "$file" || code=$?
  # The native WebRTC library can crash while the process exits, after every test has reported.
  # A run whose summary is complete and clean counts as passed; any other crash stays a failure.
  if [ "$code" -ne 0 ] && grep -q '^# fail 0$' "$summary" && grep -q '^# pass [1-9]' "$summary" \
    && grep -q '^# cancelled 0$' "$summary"; then
    echo "# $file: every test passed; the process ended with $code while exiting"
    code=0
  fi
  [ "$code" -eq 0 ] || status=1
done
exit "$status"
