#!/usr/bin/env bash
# Makes the README's picture of the history window (docs/history.png, or the
# file given): the real program under Xvfb, logged in to the stand-in as
# demo@pevo.test as scripts/screenshot.sh does, a month of visits added to
# the history beside it, then Ctrl+H.
# Needs a build with the default endpoints and scrambler key.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PEVO_BUILD_DIR:-$root/build}
out=$(realpath -m "${1:-$root/docs/history.png}")

"$root/scripts/setup.sh"
if [ ! -x "$build/app/pevo" ] || [ ! -x "$build/service/pevo-service" ]; then
  "$root/scripts/build.sh"
fi
if ! grep -q '^PEVO_SCRAMBLE_KEY:STRING=0xC35A$' "$build/CMakeCache.txt"; then
  echo "history-screenshot.sh: the prepared login is scrambled with the default key" >&2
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
# The login, the friend page and the own mini-homepage; the login's look at
# the history for the rows' tooltips makes the history file.
history="$tmp/data/peVO-history.sqlite"
for _ in $(seq 60); do [ -s "$history" ] && break; sleep 1; done
if [ ! -s "$history" ]; then
  echo "history-screenshot.sh: the login made no history ($tmp/pevo.log):" >&2
  cat "$tmp/pevo.log" >&2
  exit 1
fi
sleep 3

# A month of visits up to now: up to eight a day to demo's friends, by every
# way a visit starts, added as the program keeps them (names in CP949).
python3 - "$root/service/data/members.tsv" "$history" <<'PY'
import random, sqlite3, sys, time

member = "12345678"
rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[1], encoding="utf-8")
        if line.strip() and not line.startswith("#")]
names = {row[0]: row[1] for row in rows}
friends = next(row[4] for row in rows if row[0] == member).split(",")
starts = ["random", "double-click", "enter", "menu", "next"]
rng = random.Random(20061004)
now = int(time.time() * 1000)
visits = []
for days_ago in range(29, -1, -1):
    for _ in range(rng.randint(1 if days_ago == 0 else 0, 8)):
        tid = rng.choice(friends)
        when = now - days_ago * 86400000 - rng.randint(0, 12 * 60) * 60000
        visits.append((member.encode(), tid.encode(), names[tid].encode("cp949"), when,
                       rng.choice(starts)))
db = sqlite3.connect(sys.argv[2], timeout=10)
with db:
    db.executemany("INSERT INTO visit (member, tid, name, time_ms, start) VALUES (?, ?, ?, ?, ?)",
                   visits)
db.close()
PY

xdotool windowfocus --sync "$window"
xdotool key ctrl+h
history_window=$(timeout 30 xdotool search --sync --onlyvisible --name '^방문 기록$' | head -n 1)
sleep 2
mkdir -p "$(dirname "$out")"
import -window "$history_window" "$out"
echo "history-screenshot.sh: wrote $out"
