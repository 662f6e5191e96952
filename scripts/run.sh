#!/usr/bin/env bash
# Installs what is missing, builds SPINDL and starts it on the virtual drive's
# built-in discs, or on the source given (a CD drive, .cue sheets, auto).
# Usage: scripts/run.sh [SOURCE]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh run
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target spindl -j"$(nproc)"
exec ./build/app/spindl "${@:-virtual}"
