#!/usr/bin/env bash
# Installs what is missing, builds everything, runs every test; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
kvz_install_missing

jobs=$(nproc)

echo "== the house style: every C++ file as .clang-format writes it =="
scripts/check-format.sh

echo "== build/: the game, the driver, the tests, with warnings as errors =="
cmake --preset default -DKVZ_WERROR=ON >/dev/null
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"

echo "== the Debian package: built from build/, checked by lintian, unpacked and played as root =="
deb=$(scripts/package.sh build)
tests/package/check_package.sh "$deb"

echo "== build-asan/: the core's tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
cmake --preset asan -DKVZ_WERROR=ON >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

echo "== build-fuzz/: the high-score loader and the replay reader under libFuzzer =="
cmake --preset fuzz -DKVZ_WERROR=ON >/dev/null
cmake --build --preset fuzz -j "$jobs"
corpus=$(mktemp -d)
cp tests/lifecycle/fuzz-seeds/* "$corpus"/ 2>/dev/null || true
build-fuzz/fuzz-high-score -max_total_time="${KVZ_FUZZ_SECONDS:-30}" -rss_limit_mb=512 -max_len=1048576 \
  -print_final_stats=0 "$corpus" 2>&1 | tail -n 3
rm -rf "$corpus"
corpus=$(mktemp -d)
cp tests/golden/*.sim "$corpus"/
build-fuzz/fuzz-replay -max_total_time="${KVZ_FUZZ_REPLAY_SECONDS:-10}" -rss_limit_mb=1024 -max_len=65536 \
  -timeout=10 -print_final_stats=0 "$corpus" 2>&1 | tail -n 3
rm -rf "$corpus"

echo "All tests passed."
