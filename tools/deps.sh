#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when any is missing, and brings the few
# whose version matters (security fixes) up to the candidate version.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev
  qt6-httpserver-dev libqt6sql6-sqlite qcoro-qt6-dev qtkeychain-qt6-dev
  libmpv-dev libqrencode-dev libexpat1-dev libsimdjson-dev
  xvfb xauth x11-utils ffmpeg fonts-dejavu-core
  fonts-noto-color-emoji  # profile emoji and the editor's chips draw as emoji, not boxes
  mpv  # the zapping benchmark times the mpv command line beside the player
  dbus-daemon gnome-keyring libsecret-1-0
  openssl  # makes the https test server's certificate at build time
  zbar-tools  # zbarimg reads the pairing QR code back in a test (which skips without it)
  clang libclang-rt-14-dev
  lld  # links the many test programs in a fraction of GNU ld's time
)
# The guide parser reads untrusted XML: expat's security updates matter.
kept_current=(libexpat1 libexpat1-dev)

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
# Package lists older than a day (or none, on a new machine) would hide a security update.
lists_age=$(( $(date +%s) - $(stat -c %Y /var/lib/apt/lists/partial 2>/dev/null || echo 0) ))
if [ ${#missing[@]} -gt 0 ] || [ "$lists_age" -gt 86400 ]; then
  $sudo apt-get update -qq || echo "apt-get update failed; using the package lists at hand" >&2
fi
stale=()
for p in "${kept_current[@]}"; do
  have=$(dpkg-query -W -f='${Version}' "$p" 2>/dev/null || true)
  want=$(apt-cache policy "$p" 2>/dev/null | awk '/Candidate:/ {print $2}')
  if [ -n "$want" ] && [ "$want" != "(none)" ] && [ "$have" != "$want" ]; then stale+=("$p"); fi
done
[ ${#missing[@]} -gt 0 ] && echo "Installing: ${missing[*]}"
[ ${#stale[@]} -gt 0 ] && echo "Upgrading: ${stale[*]}"
todo=("${missing[@]}" "${stale[@]}")
[ ${#todo[@]} -eq 0 ] && exit 0
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${todo[@]}" >/dev/null
