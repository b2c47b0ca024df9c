#!/usr/bin/env bash
# Runs the Windows test binary under Wine, in an X display and a Wine prefix of its own. The prefix
# is made once and kept; a Wine that cannot be set up fails like a failing test.
# Usage: run_under_wine.sh TEST_EXE PREFIX   (WINE64, WINESERVER and XVFB name the programs)
set -euo pipefail
test_exe=$1
prefix=$2
wine64=${WINE64:-wine64}
wineserver=${WINESERVER:-wineserver}
xvfb=${XVFB:-Xvfb}

export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko installers: the tests need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number.
"$xvfb" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb gave no display" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

ready="$prefix/.morvast-prefix-ready"
if [ ! -f "$ready" ]; then
  rm -rf "$prefix"
  echo "Making the Wine prefix $prefix"
  # Windows that Wine places itself: with no window manager on the display, Wine would otherwise
  # wait for one at every hide and show.
  if ! "$wine64" wineboot --init >"$work/wineboot.log" 2>&1 ||
    ! "$wine64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >>"$work/wineboot.log" 2>&1 ||
    ! "$wineserver" -w; then
    cat "$work/wineboot.log" >&2
    echo "Wine could not make its prefix" >&2
    exit 1
  fi
  touch "$ready"
fi

"$wine64" "$test_exe"
