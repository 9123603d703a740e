#!/usr/bin/env bash
# Installs what is missing, builds, starts the stand-in service on its
# default ports and opens PEvo. The service stops when PEvo ends.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PEVO_BUILD_DIR:-$root/build}

"$root/scripts/setup.sh"
"$root/scripts/build.sh"

"$build/service/pevo-service" &
service=$!
pevo=
trap 'kill $pevo "$service" 2>/dev/null || true' EXIT
trap 'exit 143' TERM INT

# The web engine refuses its sandbox as root.
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
# Without a display, run headless.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
fi
# Settings and list files go to the current directory.
cd "${PEVO_HOME:-$PWD}"
"$build/app/pevo" &
pevo=$!
wait "$pevo"
