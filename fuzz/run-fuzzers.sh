#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build/fuzz, then runs each target in turn for
# SECONDS (default 600) at low priority.
#
#   fuzz/run-fuzzers.sh [SECONDS] [TARGET...]
#
# The committed seeds in fuzz/corpus/<target> are only read. New inputs go to
# build/fuzz-findings/<target>/corpus, inputs that break a property or crash to
# build/fuzz-findings/<target>/ (crash-*, timeout-*, oom-*), the engine's
# output to build/fuzz-findings/<target>/log.txt. Replay one finding with
# build/fuzz/<target> FILE. Exits non-zero when a target found something.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-600}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(FuzzIntegerConversion FuzzLogAnalysis FuzzSettingsFile FuzzLogTextRoundTrip FuzzMailInput)
fi

build=build/fuzz
CC=clang CXX=clang++ cmake -S fuzz -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLORNET_FUZZ_ENGINE=libFuzzer >/dev/null
cmake --build "$build" -j 2 --target "${targets[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen

status=0
for target in "${targets[@]}"; do
  out=build/fuzz-findings/$target
  mkdir -p "$out/corpus"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -use_value_profile=1
           -print_final_stats=1 -artifact_prefix="$out/")
  if [ -f "fuzz/dict/$target.dict" ]; then
    options+=(-dict="fuzz/dict/$target.dict")
  fi
  echo "== $target for ${seconds}s"
  if ! nice -n 10 "$build/$target" "${options[@]}" "$out/corpus" "fuzz/corpus/$target" >"$out/log.txt" 2>&1; then
    status=1
    echo "   found a failure: see $out/log.txt and $out/crash-* (or timeout-*, oom-*)"
  fi
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)' "$out/log.txt" \
    | sed 's/^/   /' || true
done
exit $status
