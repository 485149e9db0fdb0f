#!/usr/bin/env bash
# Installs what is missing, builds everything, runs every test; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
kvz_install_missing

jobs=$(nproc)

echo "== build/: the game, the driver, the tests =="
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
(cd build && QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy ctest --output-on-failure -j "$jobs")

echo "== the Debian package: built from build/, checked by lintian, unpacked and played as root =="
deb=$(scripts/package.sh build)
tests/package/check_package.sh "$deb"

echo "== build-asan/: the core's tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKVZ_BUILD_GUI=OFF -DKVZ_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs"
(cd build-asan && ctest --output-on-failure -j "$jobs")

echo "== build-fuzz/: the high-score loader and the replay reader under libFuzzer =="
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVZ_BUILD_GUI=OFF -DKVZ_FUZZ=ON \
  -DBUILD_TESTING=OFF -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j "$jobs"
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
