#!/usr/bin/env bash
# Installs whatever the project needs that the machine lacks (Debian 12), then
# the npm packages from the lock file. Safe to run again: it only installs
# what is missing, so a second run costs a few dpkg queries.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  # The fuzz build and the check that clang compiles its sources.
  clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-image-formats-plugins libqt6printsupport6 libqt6svg6
  libgl-dev
  libzip-dev zlib1g-dev zip unzip libexpat1-dev libxml2-utils
  libgtest-dev libgmock-dev libbenchmark-dev
  # Every English the user may write in: a word one of them knows is never
  # auto-corrected, and the desktop's own one checks the spelling.
  libhunspell-dev hunspell-en-us hunspell-en-gb hunspell-en-au hunspell-en-ca hunspell-en-za
  libicu-dev libfontconfig-dev xdg-utils
  # X's event layouts, to read the keys the desktop sent to a window that has gone,
  # and the X server's stacking of every program's windows.
  libxcb1-dev
  fonts-liberation2 fonts-dejavu fonts-crosextra-carlito fonts-crosextra-caladea
  # A face for Chinese and Japanese text: without one, each of their characters
  # is drawn, and exported to PDF, as the same empty box.
  fonts-wqy-microhei
  xvfb xauth poppler-utils xdotool
  # A window manager and a screen grabber for trying the windows by hand under
  # xvfb-run: without a manager new windows take the keyboard at once.
  openbox x11-apps
  libreoffice-writer-nogui
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ -f package-lock.json ] && command -v npm >/dev/null 2>&1; then
  if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    npm ci --no-audit --no-fund --loglevel=error
  fi
fi
