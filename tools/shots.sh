#!/usr/bin/env bash
# Runs Velmorane under Xvfb against the demo server, visits each route below and writes one PNG per
# screen at 1280x800 into build/shots/ (dark theme) and build/shots/light/. Each screen issue adds its
# routes here.
#   bash tools/shots.sh            SHOTS_SETTLE_MS=3000 waits longer on each screen
#   SHOTS_ROUTES="play=/play" bash tools/shots.sh    only the routes given
set -euo pipefail
cd "$(dirname "$0")/.."
read -r -a routes <<< "${SHOTS_ROUTES:-}"
[ ${#routes[@]} -gt 0 ] || routes=(
  root=/ root-narrow=/@899 root-update=/!click=1108,108 live=/live live-narrow=/live@899 add=/add movies=/movies series=/series settings=/settings devices=/devices
  recordings=/recordings profiles=/profiles providers-manage=/providers/manage plex-watchlist=/plex/watchlist
  add-m3u=/add!click=121,84 add-error=/add!click=295,218!type=http://127.0.0.1:9!click=295,458 add-emby=/add!click=183,84 add-jellyfin=/add!click=252,84 add-plex=/add!click=317,84
  continue=/continue tonight=/tonight downloads=/downloads history=/history
  channel-overrides=/channel-overrides channel-overrides-narrow=/channel-overrides@899 export=/export login=/login pair-tv=/pair-tv
  play=/play play-tracks=/play!click=1053,30 play-sleep=/play!click=1102,30 mini-player=/live@mini
  epg=/epg@first-source epg-sheet=/epg@first-source!click=1197,18!click=330,240
  epg-saved=/epg@first-source!click=1197,18!click=330,240!click=420,640
  epg-focus=/epg@first-source!focus=epgGrid!key=Down!key=Right
)
# The line-up wizard from the live home's "Tidy up channels" action, one shot per step, the refine step
# after a search on the demo server's AI service, and the home once the line-up is applied.
wizard='/live!click=1142,30'
next='!click=934,768'
refine="$wizard$next$next$next$next!click=640,197!type=sports+news!click=369,257"
routes+=(
  lineup-wizard=$wizard lineup-wizard-categories=$wizard$next lineup-wizard-languages=$wizard$next$next
  lineup-wizard-quality=$wizard$next$next$next lineup-wizard-refine=$refine lineup-wizard-applied=$refine!click=911,768
)
bash tools/deps.sh
bash tools/build.sh velmorane velmora_demo_server velmora_demo_seed
rm -rf build/shots
mkdir -p build/shots
export DEMO_PORT=0
export VELMORA_SHOTS_DIR=$PWD/build/shots
export VELMORA_SHOTS_ROUTES="${routes[*]}"
export VELMORA_SHOTS_THEMES="dark light"
export VELMORA_SHOTS_SETTLE_MS=${SHOTS_SETTLE_MS:-1200}
xvfb-run -a -s "-screen 0 1280x1024x24" bash tools/demo_session.sh build/host/velmorane
count=$(find build/shots -name '*.png' | wc -l)
echo "$count screenshots in build/shots/"
[ "$count" -gt 0 ]
