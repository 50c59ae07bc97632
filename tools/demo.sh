#!/usr/bin/env bash
# Builds, starts the demo server and starts Velmorane on it with a throwaway HOME and keyring, the demo
# panel and playlist already added, so the screens can be clicked through on real streams.
#   bash tools/demo.sh [--large] [--fresh] [--tv] [--port N]
# --large also adds a 50,000-channel account; --fresh adds no sources, as on a first start (the onboarding
# then offers "Sign in with phone", which the demo's phone approves after about 15 s); --port picks the
# server's port (8765; 0 for any free one); --tv shows the television hub on "/", to drive with the arrow keys
# and Enter.
set -euo pipefail
cd "$(dirname "$0")/.."
while [ $# -gt 0 ]; do
  case $1 in
    --large) export DEMO_LARGE=1 ;;
    --fresh) export DEMO_FRESH=1 ;;
    --tv) export VELMORA_DEMO_TV=1 ;;
    --port) export DEMO_PORT=$2; shift ;;
    *) echo "usage: bash tools/demo.sh [--large] [--fresh] [--tv] [--port N]" >&2; exit 2 ;;
  esac
  shift
done
bash tools/deps.sh
bash tools/build.sh velmorane velmora_demo_server velmora_demo_seed
exec bash tools/demo_session.sh build/host/velmorane
