#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it on a demo data
# root: the argument, else $XDG_DATA_HOME/Orbela (~/.local/share/Orbela).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/tools/setup.sh"
build=${ORBELA_BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBELA_DEBUG_INFO=OFF -DORBELA_UNITY=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target orbela orbela-setup
root=${1:-${XDG_DATA_HOME:-$HOME/.local/share}/Orbela}
"$build/app/orbela-setup" "$root"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Orbela potřebuje grafické prostředí: není nastaven DISPLAY ani WAYLAND_DISPLAY." >&2
  echo "(No display: set DISPLAY, or run under xvfb-run.)" >&2
  exit 1
fi
exec "$build/app/orbela" "$root"
