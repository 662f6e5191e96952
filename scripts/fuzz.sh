#!/bin/sh
# Builds the drive's command fuzzer and the CUE sheet fuzzer with clang and
# runs each for a while on a copy of its seed corpus. Exits nonzero when a
# fuzzer finds a crash.
#   scripts/fuzz.sh [build-dir]        (default build-fuzz; FUZZ_SECONDS=20 for each fuzzer)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-fuzz}
seconds=${FUZZ_SECONDS:-20}

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DSPINDL_FUZZ=ON -DSPINDL_QT=OFF
cmake --build "$build" --target drive_fuzzer cue_fuzzer -j"$(nproc)"

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
mkdir "$corpus"/drive "$corpus"/cue
cp "$root"/fuzz/corpus/* "$corpus"/drive/
cp "$root"/fuzz/cue_corpus/* "$corpus"/cue/

# Crash inputs land in the build directory.
status=0
"$build"/fuzz/drive_fuzzer -max_total_time="$seconds" -dict="$root"/fuzz/drive.dict \
    -artifact_prefix="$build"/ "$corpus"/drive || status=$?
if [ "$status" -ne 0 ]; then
    echo "drive_fuzzer failed ($status); see the crash input in $build" >&2
    exit "$status"
fi

"$build"/fuzz/cue_fuzzer -max_total_time="$seconds" -dict="$root"/fuzz/cue.dict \
    -artifact_prefix="$build"/cue- "$corpus"/cue || status=$?
if [ "$status" -ne 0 ]; then
    echo "cue_fuzzer failed ($status); see the crash input in $build" >&2
fi
exit "$status"
