#!/bin/sh
# The platform the program chooses and the engine switches it leaves to the programs it starts,
# read from the start-up probe's setup hook under a private X display.
# Usage: host_environment.sh <probe>
set -u
probe=$1
failed=0

# expect <row name> <expected line>... -- <environment assignments>...
expect() {
  name=$1
  shift
  expected=""
  while [ "$1" != "--" ]; do
    expected="$expected$1
"
    shift
  done
  shift
  output=$(env -u QT_QPA_PLATFORM -u QTWEBENGINE_CHROMIUM_FLAGS "$@" \
    xvfb-run -a -s "-screen 0 1280x800x24" "$probe" report-environment 2>/dev/null)
  for line in $(printf '%s' "$expected"); do
    if ! printf '%s\n' "$output" | grep -qxF -- "$line"; then
      echo "FAIL $name: expected '$line' in:"
      printf '%s\n' "$output"
      failed=1
      return
    fi
  done
  echo "ok   $name"
}

expect "a Wayland session without a chosen platform runs through xcb, no switches left behind" \
  platform=xcb "chromium_flags=(unset)" -- WAYLAND_DISPLAY=wayland-0 XDG_SESSION_TYPE=wayland
expect "switches the user set reach the engine beside ours, and are not passed on either" \
  platform=xcb "chromium_flags=(unset)" -- QTWEBENGINE_CHROMIUM_FLAGS=--user-switch
expect "a platform the user chose holds" \
  platform=offscreen "chromium_flags=(unset)" -- QT_QPA_PLATFORM=offscreen WAYLAND_DISPLAY=wayland-0
exit $failed
