#!/bin/sh
# keyringsession.sh MODE PROGRAM [ARGUMENT]...
# Runs PROGRAM with PEVO_TEST_KEYRING=MODE against a session keyring of its
# own, never the user's: a temporary HOME and XDG folders, no display, and
# for every mode but "none" a private D-Bus session (dbus-run-session).
#   unlocked  gnome-keyring-daemon, its login keyring unlocked with a test
#             password
#   refusing  gnome-keyring-daemon without a keyring, and no way to ask the
#             user for one: it refuses to keep anything
#   silent    a session bus where the program itself plays a keyring that
#             never answers
#   none      no session bus at all
set -eu

if [ "${1:-}" = --inside ]; then
  mode=$2
  shift 2
  daemon=
  case $mode in
    unlocked) printf 'pevo-test-keyring' |
        gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null & daemon=$! ;;
    refusing) gnome-keyring-daemon --foreground --components=secrets >/dev/null </dev/null &
      daemon=$! ;;
  esac
  if [ -n "$daemon" ]; then
    trap 'kill "$daemon" 2>/dev/null || true; wait "$daemon" 2>/dev/null || true' EXIT
    tries=0
    until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
        grep -q 'boolean true'; do
      tries=$((tries + 1))
      [ "$tries" -lt 100 ] || { echo "the keyring daemon did not start" >&2; exit 1; }
      sleep 0.1
    done
  fi
  status=0
  PEVO_TEST_KEYRING=$mode "$@" || status=$?
  exit "$status"
fi

mode=$1
shift
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
  XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS GNOME_KEYRING_CONTROL
if [ "$mode" = none ]; then
  PEVO_TEST_KEYRING=none "$@"
else
  dbus-run-session -- "$0" --inside "$mode" "$@"
fi
