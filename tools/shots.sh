#!/usr/bin/env bash
# Runs Velmorane under Xvfb against the demo server, visits each route below and writes one PNG per
# screen at 1280x800 into build/shots/ (dark theme) and build/shots/light/. Each screen issue adds its
# routes here; a route's clicks name controls by object name (see ui/shell/screenshot_tour.cpp).
#   bash tools/shots.sh            SHOTS_SETTLE_MS=3000 waits longer on each screen
#   SHOTS_ROUTES="play=/play" bash tools/shots.sh    only the routes given
set -euo pipefail
cd "$(dirname "$0")/.."
read -r -a routes <<< "${SHOTS_ROUTES:-}"
[ ${#routes[@]} -gt 0 ] || routes=(
  root=/ root-narrow=/@899 root-update=/!click=hubCardAction live=/live live-narrow=/live@899 add=/add movies=/movies series=/series settings=/settings devices=/devices@signed-in
  recordings=/recordings profiles=/profiles providers-manage=/providers/manage plex-watchlist=/plex/watchlist
  providers-manage-lost=/providers/manage@lost-playlist providers-manage-lost-edit=/providers/manage@lost-playlist!click=providerEdit
  add-m3u=/add!click=addProviderTabs:M3U add-error=/add!click=addProviderField:Server+URL!type=http://127.0.0.1:9!click=addProviderSave add-emby=/add!click=addProviderTabs:Emby
  add-jellyfin=/add!click=addProviderTabs:Jellyfin add-plex=/add!click=addProviderTabs:Plex
  add-busy=/add!click=addProviderTabs:M3U!click=addProviderField:M3U+URL!type={demo}/slow/playlist.m3u!click=addProviderSave
  continue=/continue tonight=/tonight downloads=/downloads history=/history
  channel-overrides=/channel-overrides channel-overrides-narrow=/channel-overrides@899 export=/export login=/login pair-tv=/pair-tv
  play=/play play-zap=/play@moment!focus=playerPage!key=PgDown play-info=/play@moment!focus=playerPage!key=Return
  play-tracks=/play!click=playerTracks play-sleep=/play!click=playerSleep play-guide=/play!click=playerChannels
  mini-player=/live@mini mini-failed=/live@mini@dead play-failed=/play@dead play-stalled=/play@stall play-recording=/play@recording
  play-skip-intro=/play@episode!seek=1000 play-up-next=/play@episode!seek=8000 play-diagnostics=/play@episode!click=playerDiagnostics
  epg=/epg@first-source epg-sheet=/epg@first-source!click=:Jump+to+now!click=epgGrid@330,140
  epg-saved=/epg@first-source!click=:Jump+to+now!click=epgGrid@330,140!click=programmeAction
  epg-focus=/epg@first-source!focus=epgGrid!key=Down!key=Right
  pair-approve=/@pair-link
  search=/search@first-source!click=searchField!type=news palette=/!key=Ctrl+K!click=paletteField!type=ar
  movies-narrow=/movies@899 movies-search=/movies!click=librarySearch!type=salt
  settings-cloud=/settings@signed-in!click=settingsTabs:Cloud settings-playback=/settings!click=settingsTabs:Playback
  settings-ai=/settings!click=settingsTabs:AI settings-security=/settings!click=settingsTabs:Security
  settings-about=/settings!click=settingsTabs:About
)
# The line-up wizard from the live home's "Tidy up channels" action, one shot per step, the refine step
# after a search on the demo server's AI service, and the home once the line-up is applied.
wizard='/live!click=iconButton:Tidy+up+channels'
next='!click=wizardMain'
refine="$wizard$next$next$next$next!click=wizardQuery!type=sports+news!click=wizardFind"
routes+=(
  lineup-wizard=$wizard lineup-wizard-categories=$wizard$next lineup-wizard-languages=$wizard$next$next
  lineup-wizard-quality=$wizard$next$next$next lineup-wizard-refine=$refine lineup-wizard-applied=$refine!click=wizardMain
)
# The multi-view: the four-channel picker over the live home, then the four channels it starts with.
quad='/live!click=quadViewButton!click=quadPickerStart'
routes+=(quad-picker=/live!click=quadViewButton quad=$quad quad-focus=$quad!key=F quad-load-layout=$quad!key=L)
# The home hub's rails below the hero, walked down from "Live TV" with the keys, wide and narrow.
routes+=(hub-rails=/!key=Down!key=Down!key=Down hub-rails-narrow=/@899!key=Down!key=Down!key=Down)
# The series library narrow, and the bucket, collection and person pages as the films page and a cast
# member open them.
routes+=(series-narrow=/series@899 bucket=/movies!click=railHeader:Drama collection=/movies!click=posterRailList:Collections@65,100)
routes+=(series-bucket=/series!click=railHeader:Comedy person=/person@text=Ada+Marlow person-none=/person)
# The Plex watchlist page with no Plex account linked: its hint in place of the grid.
routes+=(plex-watchlist-signed-out=/plex/watchlist@plex-signed-out)
# The film and series pages of the library's first film and series, and the film page scrolled to its rails.
routes+=(movie-detail=/movie-detail@first-film movie-detail-narrow=/movie-detail@first-film@899
  movie-detail-rails=/movie-detail@first-film!focus=detailScroll!key=PgDown
  series-detail=/series-detail@first-series)
# The export page once a CSV of the favourites went to the Downloads folder.
routes+=(export-saved=/export!click=export_favorites_csv)
# The history page with the account's own watch events.
routes+=(history-signed-in=/history@signed-in)
# A refused password on the sign-in page, and a playlist address the server has nothing at, saved with Return.
routes+=(login-wrong=/login!click=loginEmail!type=demo@velmora.example!click=loginPassword!type=wrong-pass!key=Return
  add-missing=/add!click=addProviderTabs:M3U!click=addProviderField:M3U+URL!type={demo}/no-such-playlist.m3u!key=Return)
# Settings › Cloud once the sign-in page it opened refused a password and was closed: the sign-in still offered.
# The sign-in page as the keyboard finds it on opening (a key makes the window active, so the focus shows).
routes+=(login-focus=/login!key=End settings-cloud-refused=/settings!click=settingsTabs:Cloud!click=cloudAccount!click=loginEmail!type=demo@velmora.example!click=loginPassword!type=wrong-pass!key=Return!click=iconButton:Close)
bash tools/deps.sh
bash tools/build.sh velmorane velmora_demo_server velmora_demo_seed
rm -rf build/shots
mkdir -p build/shots
export DEMO_PORT=0
export VELMORA_SHOTS_DIR=$PWD/build/shots
export VELMORA_SHOTS_ROUTES="${routes[*]}"
export VELMORA_SHOTS_THEMES="dark light"
export VELMORA_SHOTS_SETTLE_MS=${SHOTS_SETTLE_MS:-1200}
# Every pass runs on one X server of the tour's own, gone only when the tour ends: with a server per pass
# (`xvfb-run -a`), a pass could start on the display of one that was still going away, and lose it.
# The server's own log, with each client that came and went, stays in build/shots/xvfb.log; a tour that
# stops early says whether the server is still there, how it ended if not, and shows the log's end.
source tools/x_display.sh
X_DISPLAY_LOG=$PWD/build/shots/xvfb.log start_x_display
trap 'status=$?; [ "$status" = 0 ] || x_display_report; stop_x_display' EXIT
echo "the tour's X server: $DISPLAY (its log: build/shots/xvfb.log)"
bash tools/demo_session.sh build/host/velmorane
# A short pass in a household of three profiles, "Kids" behind a PIN: the launch picker, its PIN prompt,
# then the profiles page and the editor of "Kids" (its pencil); with "Kids" picked, a new profile's editor,
# whose caps stop at the current one while nobody above it has a PIN; last, deleting "Kids" once "Sam" has a PIN.
if [ -z "${SHOTS_ROUTES:-}" ]; then
  # A wrong PIN on the prompt (Enter submits it); the pencil of "Kids" asks its PIN before the editor opens.
  pin_prompt='/@gate!click=profileTiles@280,88'
  kids_pencil='/profiles!click=profileTiles@339,37'
  # "Sam" gets a PIN, and with it someone above the cap: deleting "Kids" asks that PIN first.
  sam_pin='/profiles!click=profileTiles@523,37!click=setProfilePin!click=pinField!type=5678!click=pinConfirmField!type=5678!click=pinSave!click=:Cancel'
  delete_kids='!click=profileTiles@339,37!click=profilePinField!type=1234!click=pinUnlock!click=deleteProfile'
  export VELMORA_SHOTS_ROUTES="launch-picker=/@gate launch-pin=$pin_prompt
    launch-pin-wrong=$pin_prompt!click=profilePinField!type=1111!key=Return profiles=/profiles
    profile-editor-pin=$kids_pencil profile-editor=$kids_pencil!click=profilePinField!type=1234!click=pinUnlock
    profiles-kids-picked=/profiles!focus=profileTiles!key=Right!key=Return!click=profilePinField!type=1234!click=pinUnlock
    profile-editor-capped=/profiles!click=addProfile!focus=profileEditorScroll!key=PgDown
    profile-delete-guard=$sam_pin$delete_kids"
  # One run per theme: a pick ends the picker for the rest of a run.
  for theme in dark light; do
    VELMORA_SHOTS_THEMES=$theme DEMO_PROFILES=1 bash tools/demo_session.sh build/host/velmorane
  done
fi
# The app PIN: set with both entries (alike, then differing), then "Lock now", one wrong PIN on the lock,
# and four more, which start the wait. One run per theme: the lock holds for the rest of a run.
if [ -z "${SHOTS_ROUTES:-}" ]; then
  set_pin='/settings!click=settingsTabs:Security!click=pinTile!click=pinField!type=1234!click=pinConfirmField'
  wrong='!click=pinField!type=1111!click=unlockButton'
  export VELMORA_SHOTS_ROUTES="pin-set=$set_pin!type=1234 pin-set-differ=$set_pin!type=1243
    pin-wrong=$set_pin!type=1234!click=pinSave!click=lockNowTile$wrong pin-wait=/@gate$wrong$wrong$wrong$wrong"
  for theme in dark light; do
    VELMORA_SHOTS_THEMES=$theme bash tools/demo_session.sh build/host/velmorane
  done
fi
# A short pass in television mode: the hub, a tile focused by the arrow keys, and its "Coming soon" page.
if [ -z "${SHOTS_ROUTES:-}" ]; then
  export VELMORA_SHOTS_ROUTES="tv-hub=/ tv-hub-focus=/!key=Down!key=Down!key=Right tv-hub-search=/!click=tvChromeSearch"
  VELMORA_SHOTS_THEMES=dark VELMORA_DEMO_TV=1 bash tools/demo_session.sh build/host/velmorane
fi
# A first start without sources: the onboarding on a desktop in both themes, then on a television (the
# live home stands in for the hub there), phone first and with its password form asked for.
if [ -z "${SHOTS_ROUTES:-}" ]; then
  export VELMORA_SHOTS_ROUTES="onboarding=/"
  VELMORA_SHOTS_THEMES="dark light" DEMO_FRESH=1 bash tools/demo_session.sh build/host/velmorane
  export VELMORA_SHOTS_ROUTES="tv-onboarding=/live tv-onboarding-password=/live!click=onboardingHavePassword"
  VELMORA_SHOTS_THEMES=dark DEMO_FRESH=1 VELMORA_DEMO_TV=1 bash tools/demo_session.sh build/host/velmorane
fi
count=$(find build/shots -name '*.png' | wc -l)
echo "$count screenshots in build/shots/"
[ "$count" -gt 0 ]
