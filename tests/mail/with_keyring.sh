#!/bin/sh
# Runs a command beside a desktop secret store of its own: gnome-keyring, unlocked, on a
# private session bus, with its keyrings in a temporary home so no user's keyring is
# touched. The daemon is stopped and the home removed afterwards.
#   sh with_keyring.sh COMMAND [ARGS...]
set -eu
home=$(mktemp -d "${TMPDIR:-/tmp}/qm-keyring.XXXXXX")
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
  XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/run"
status=0
dbus-run-session -- sh -c '
  # An empty password would make the daemon ask for one on a screen that is not there.
  printf %s quillmate-test | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null &
  keyring=$!
  i=0
  until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"; do
    i=$((i + 1))
    if [ $i -gt 200 ]; then echo "gnome-keyring-daemon did not come up" >&2; kill $keyring; exit 1; fi
    sleep 0.05
  done
  status=0
  "$@" || status=$?
  kill $keyring 2>/dev/null
  wait $keyring 2>/dev/null || true
  exit $status' sh "$@" || status=$?
exit $status
