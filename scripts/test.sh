#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test:
#   1. the release build (g++, warnings as errors) and its test suite;
#   2. the same tests built with clang (warnings as errors) under AddressSanitizer and
#      UndefinedBehaviorSanitizer;
#   3. each libFuzzer target for a fixed budget.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-60}

echo "== release build and tests"
scripts/setup.sh build -DCMAKE_BUILD_TYPE=Release -DVARNEL_WERROR=ON
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== sanitizer build and tests"
scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DVARNEL_SANITIZE=ON -DVARNEL_FUZZ=ON -DVARNEL_BENCHMARKS=OFF -DVARNEL_WERROR=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== fuzzing (${fuzz_seconds} s per target)"
for target in build-asan/fuzz/*_fuzz; do
    name=$(basename "$target")
    corpus=build-asan/fuzz-corpus/$name
    mkdir -p "$corpus"
    "$target" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
        "$corpus" fuzz/seeds/"$name" 2>&1 | tail -n 3
done
echo "All tests passed."
