#!/usr/bin/env bash
# Makes the README's screenshot (docs/screenshot.png, or the file given): the
# real window under Xvfb, logged in to the stand-in as demo@pevo.test with the
# stored automatic login of a prepared peVO.ini in a temporary data folder,
# one friend visited and the pointer on that row of the visited list, whose
# tooltip shows the last visit.
# Needs a build with the default endpoints and scrambler key.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PEVO_BUILD_DIR:-$root/build}
out=$(realpath -m "${1:-$root/docs/screenshot.png}")

"$root/scripts/setup.sh"
if [ ! -x "$build/app/pevo" ] || [ ! -x "$build/service/pevo-service" ]; then
  "$root/scripts/build.sh"
fi
if ! grep -q '^PEVO_SCRAMBLE_KEY:STRING=0xC35A$' "$build/CMakeCache.txt"; then
  echo "screenshot.sh: the prepared login is scrambled with the default key" >&2
  exit 1
fi

tmp=$(mktemp -d)
xvfb=
pevo=
cleanup() {
  if [ -n "$pevo" ]; then
    kill "$pevo" 2>/dev/null || true
    wait "$pevo" 2>/dev/null || true
  fi
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

# demo@pevo.test / pevo1234, scrambled as the program stores them.
mkdir -m 0700 "$tmp/data"
printf '[peVO]\r\nsaveDAT=0\r\nAutoLogin=1\r\nLoginID=%s\r\nPassWD=%s\r\n' \
  A71D44E7FD6BB71AEB3C963851C7 B3CBF147E21C67DB >"$tmp/data/peVO.ini"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$tmp/display")
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi

# --desktop starts the stand-in on the build's ports unless one runs there.
"$build/app/pevo" --desktop --data-dir "$tmp/data" >"$tmp/pevo.log" 2>&1 &
pevo=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^PEvo - ' | head -n 1)
sleep 3
# btnLogin: the top of Panel2, which the layout puts 5 px below the browser.
xdotool mousemove --window "$window" 54 559 click 1
# The login, the friend page and the own mini-homepage.
sleep 12
# A double-click on the friend list's first row visits it and moves it to
# the visited list, where the pointer then rests.
xdotool mousemove --window "$window" 170 572 click --repeat 2 --delay 100 1
sleep 3
# Qt shows tooltips for the window that has the focus only.
xdotool windowfocus --sync "$window"
xdotool mousemove --window "$window" 420 572
sleep 1
xdotool mousemove --window "$window" 425 573
sleep 3
# The tooltip is a window of its own: take the screen where the window is.
eval "$(xdotool getwindowgeometry --shell "$window")"
mkdir -p "$(dirname "$out")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out"
echo "screenshot.sh: wrote $out"
