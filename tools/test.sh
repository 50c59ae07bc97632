#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test on a virtual X display, inside a private D-Bus session
# with an unlocked throwaway keyring, with a throwaway HOME: tests never touch the user's settings or keychain.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
bash tools/build.sh
HOME=$(mktemp -d)
XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
export HOME XDG_RUNTIME_DIR
jobs=$(( $(nproc) > 4 ? 4 : $(nproc) ))
dbus-run-session -- bash -c '
  printf "ci-pass" | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null
  xvfb-run -a ctest --test-dir build --output-on-failure -j'"$jobs"
# Short libFuzzer runs of the parsers that take outside input.
bash tools/fuzz.sh
