#!/usr/bin/env bash
# Builds the Debian package from a configured build tree (default build/) and prints its path.
# Usage: scripts/package.sh [BUILD_DIR]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
cmake --build "$build" >&2
rm -f "$build"/kavolenz_*.deb
(cd "$build" && cpack -G DEB >&2)
ls "$build"/kavolenz_*.deb
