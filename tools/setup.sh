#!/usr/bin/env bash
# Installs the Debian packages the program, its tests and benchmarks need.
# Idempotent: does nothing when everything is present.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build pkg-config
  # the fast linker of the build
  lld
  qt6-base-dev qt6-base-dev-tools libgl-dev libx11-dev
  # Qt's own Czech texts of the standard dialogs
  qt6-translations-l10n
  libsqlite3-dev libicu-dev libzip-dev libxlsxwriter-dev libsodium-dev
  # the raw figures of the backup benchmarks
  zip unzip
  libgtest-dev libgmock-dev libbenchmark-dev librapidcheck-dev
  xvfb xauth
  # the icon theme of the toolbar buttons where the desktop has none that holds them
  adwaita-icon-theme
  # the report fonts (metric-compatible with Arial) and the PDF tools of the report tests
  fonts-liberation2 poppler-utils
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
