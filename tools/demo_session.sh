#!/usr/bin/env bash
# Runs a command against the demo server, in a throwaway world: a fresh HOME, a private D-Bus session
# with an unlocked throwaway keyring, the demo server on 127.0.0.1 and its sources added to the
# application's own stores. The command sees the server's base URL as VELMORA_DEMO_URL.
# Used by demo.sh and shots.sh, after they have built build/tests/velmora_demo_{server,seed}.
# Environment: DEMO_PORT (8765; 0 picks a free one), DEMO_LARGE=1 also adds the 50,000-channel account,
# DEMO_FRESH=1 adds no sources (a first start). The demo account server is the application's account server;
# the command sees its URL, user and password and a TV's pairing link as VELMORA_DEMO_ACCOUNT_URL,
# VELMORA_DEMO_EMAIL, VELMORA_DEMO_PASSWORD and VELMORA_DEMO_PAIR_LINK.
# DEMO_PROFILES=1 two more profiles ("Kids" behind the PIN 1234).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" != --inside ]; then
  HOME=$(mktemp -d)
  XDG_RUNTIME_DIR=$(mktemp -d)
  chmod 700 "$XDG_RUNTIME_DIR"
  export HOME XDG_RUNTIME_DIR
  exec dbus-run-session -- bash "$0" --inside "$@"
fi
shift
printf "demo-keyring" | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null

url_file="$HOME/demo-server-url"
# The demo's https downloads use a certificate of their own; only this session is told to trust it.
VELMORA_DEMO_CA_FILE="$HOME/demo-ca.pem"
export VELMORA_DEMO_CA_FILE
build/tests/velmora_demo_server --port "${DEMO_PORT:-8765}" --account --ca-out "$VELMORA_DEMO_CA_FILE" >"$url_file" &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [ "$(wc -l <"$url_file")" -ge 3 ] && break
  kill -0 "$server" 2>/dev/null || { echo "demo server did not start" >&2; exit 1; }
  sleep 0.1
done
VELMORA_DEMO_URL=$(sed -n 1p "$url_file")
VELMORA_DEMO_ACCOUNT_URL=$(sed -n 2p "$url_file")
VELMORA_DEMO_PAIR_LINK=$(sed -n 3p "$url_file")
VELMORA_DEMO_EMAIL=demo@velmora.example
VELMORA_DEMO_PASSWORD=demo-pass
export VELMORA_DEMO_URL VELMORA_DEMO_ACCOUNT_URL VELMORA_DEMO_PAIR_LINK VELMORA_DEMO_EMAIL VELMORA_DEMO_PASSWORD
echo "demo server: $VELMORA_DEMO_URL (HOME=$HOME)"
echo "demo account: $VELMORA_DEMO_ACCOUNT_URL ($VELMORA_DEMO_EMAIL / $VELMORA_DEMO_PASSWORD)"
# The running application listens for handed-over links in this session's runtime folder.
echo "a TV asks to pair; hand its link to the running application:"
echo "  XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR build/host/velmorane \"$VELMORA_DEMO_PAIR_LINK\""
seed_options=(--account "$VELMORA_DEMO_ACCOUNT_URL")
[ "${DEMO_LARGE:-0}" = 1 ] && seed_options+=(--large)
[ "${DEMO_FRESH:-0}" = 1 ] && seed_options+=(--fresh)
[ "${DEMO_PROFILES:-0}" = 1 ] && seed_options+=(--profiles)
build/tests/velmora_demo_seed "$VELMORA_DEMO_URL" "${seed_options[@]}"
"$@"
