#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
kvz_install_missing
cmake --preset default >/dev/null
cmake --build build -j "$(nproc)" --target kavolenz
exec build/kavolenz
