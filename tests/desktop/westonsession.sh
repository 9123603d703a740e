#!/bin/sh
# westonsession.sh PROGRAM [ARGUMENT]...
# Runs PROGRAM on Wayland: under weston's headless backend, on a socket of
# its own in a runtime folder of its own, with Qt's Wayland platform.
set -eu
runtime=$(mktemp -d)
chmod 700 "$runtime"
weston=
trap 'if [ -n "$weston" ]; then kill "$weston" 2>/dev/null || true; wait "$weston" 2>/dev/null || true; fi; rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime"
socket=pevo-test
weston --backend=headless-backend.so --socket="$socket" --idle-time=0 \
  --width=1280 --height=1024 >"$runtime/weston.log" 2>&1 &
weston=$!
tries=0
until [ -S "$runtime/$socket" ]; do
  tries=$((tries + 1))
  if [ "$tries" -ge 100 ] || ! kill -0 "$weston" 2>/dev/null; then
    echo "weston did not start:" >&2
    cat "$runtime/weston.log" >&2
    exit 1
  fi
  sleep 0.1
done
unset DISPLAY
status=0
WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland "$@" || status=$?
exit "$status"
