#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: once in the
# optimised build, once built with AddressSanitizer and UndefinedBehaviorSanitizer.
# Then builds the fuzz targets with clang and runs each for 30 seconds from its
# seeds, so that a target that no longer builds or finds a fault fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
jobs=$(nproc)
for preset in release sanitize; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset tests"
  ctest --preset "$preset" -j "$jobs"
done
echo "== fuzz targets, 30 s each"
fuzz/run-fuzzers.sh 30
