#!/bin/sh
# Builds the drive's command fuzzer with clang and runs it for a while on a
# copy of the seed corpus. Exits nonzero when the fuzzer finds a crash.
#   scripts/fuzz.sh [build-dir]        (default build-fuzz; FUZZ_SECONDS=20)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-fuzz}
seconds=${FUZZ_SECONDS:-20}

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DSPINDL_FUZZ=ON -DSPINDL_QT=OFF
cmake --build "$build" --target drive_fuzzer -j"$(nproc)"

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp "$root"/fuzz/corpus/* "$corpus"/

# Crash inputs land in the build directory.
status=0
"$build"/fuzz/drive_fuzzer -max_total_time="$seconds" -dict="$root"/fuzz/drive.dict \
    -artifact_prefix="$build"/ "$corpus" || status=$?
if [ "$status" -ne 0 ]; then
    echo "drive_fuzzer failed ($status); see the crash input in $build" >&2
fi
exit "$status"
