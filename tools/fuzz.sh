#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (address and undefined-
# behaviour sanitizers) in a build folder of their own, and runs each for a
# while. Not part of the tests.
#
#   tools/fuzz.sh [seconds per target] [target ...]
#
# Targets are fuzz_<file name> of fuzz/*.cpp; all of them when none is named.
# Each keeps its corpus in <build>/corpus/<target>; a crash leaves its input
# in <build>/crashes/<target>/ and stops the script with an error.
# ORBELA_FUZZ_BUILD_DIR chooses the build folder (default build-fuzz),
# ORBELA_FUZZ_JOBS the build jobs (default 3).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ORBELA_FUZZ_BUILD_DIR:-$here/build-fuzz}
seconds=${1:-60}
shift || true
jobs=${ORBELA_FUZZ_JOBS:-3}

if ! command -v clang++ >/dev/null || [ -z "$(ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a 2>/dev/null)" ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing: clang libclang-rt-14-dev"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends clang libclang-rt-14-dev
fi

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link" \
  -DORBELA_SANITIZE=ON -DORBELA_FUZZ=ON -DBUILD_TESTING=OFF -DORBELA_BENCH=OFF >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$here"/fuzz/*.cpp; do
    n=$(basename "$f" .cpp)
    [ "$n" = FuzzSupport ] || targets+=("fuzz_$n")
  done
fi
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
status=0
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  crashes="$build/crashes/$t"
  mkdir -p "$corpus" "$crashes"
  seeds=()
  [ -d "$here/fuzz/seeds/${t#fuzz_}" ] && seeds=("$here/fuzz/seeds/${t#fuzz_}")
  echo "== $t: $seconds s"
  # -malloc_limit_mb: no single allocation beyond what the inputs (max_len)
  # can justify; -timeout: every input ends within a bound of steps.
  if ! "$build/fuzz/$t" "$corpus" "${seeds[@]}" -max_total_time="$seconds" -max_len=70000 \
      -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=64 -artifact_prefix="$crashes/" \
      -print_final_stats=1 2>"$build/$t.log"; then
    status=1
    echo "   $t found a failure; see $build/$t.log and $crashes/"
  fi
  grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb)|^#[0-9]+ *DONE" "$build/$t.log" | sed 's/^/   /' || true
done
exit $status
