#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the tests in parallel.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/tools/setup.sh"
build=${ORBELA_BUILD_DIR:-$here/build}
jobs=$(nproc)
# ORBELA_WERROR=ON (as the CI run sets it) makes every compiler warning an error.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBELA_DEBUG_INFO=OFF -DORBELA_UNITY=ON \
  -DORBELA_WERROR="${ORBELA_WERROR:-OFF}" >/dev/null
cmake --build "$build" -j "$jobs"
# The build compiles files in batches; check that each also compiles on its own.
bash "$here/tools/check-includes.sh" "$build" "$jobs"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest -j "$jobs" --output-on-failure --no-tests=error
