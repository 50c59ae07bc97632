#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test on a virtual X display, inside a private D-Bus session
# with an unlocked throwaway keyring, with a throwaway HOME: tests never touch the user's settings or keychain.
# Prints the wall time of each step, so the cost of the build shows in every run.
set -euo pipefail
cd "$(dirname "$0")/.."
step() { echo "== time: $1 $(( SECONDS - started )) s"; }
started=$SECONDS; bash tools/deps.sh; step deps
started=$SECONDS; bash tools/build.sh; step build
HOME=$(mktemp -d)
XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
export HOME XDG_RUNTIME_DIR
jobs=$(( $(nproc) > 4 ? 4 : $(nproc) ))
started=$SECONDS
dbus-run-session -- bash -c '
  printf "ci-pass" | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null
  xvfb-run -a ctest --test-dir build --output-on-failure -j'"$jobs"
step tests
# Short libFuzzer runs of the parsers that take outside input.
started=$SECONDS; bash tools/fuzz.sh; step fuzz
