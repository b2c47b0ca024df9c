#!/bin/sh
# Runs the X11 suite where its X session cannot start (no Xvfb, or Xvfb without openbox) and
# passes only when the suite fails and skips nothing: a broken session must not read as green.
# Usage: expect_setup_failure.sh <suite binary> no-xvfb|no-openbox
set -u
suite=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
if [ "$2" = no-openbox ]; then
  ln -s "$(command -v Xvfb)" "$dir/Xvfb"
fi
output=$(PATH="$dir" "$suite" 2>&1)
code=$?
printf '%s\n' "$output"
if [ "$code" -eq 0 ]; then
  echo "the suite passed without an X session" >&2
  exit 1
fi
if printf '%s\n' "$output" | grep -q '\[  SKIPPED \]'; then
  echo "the suite skipped tests instead of failing them" >&2
  exit 1
fi
exit 0
