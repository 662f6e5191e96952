#!/usr/bin/env bash
# Installs what is missing, builds SPINDL and runs every test: once in a
# plain build, once with AddressSanitizer and UndefinedBehaviorSanitizer, and
# a bounded run of the drive's command fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh test
jobs=$(nproc)

for flavour in plain asan; do
  dir=build-tests-$flavour
  sanitize=OFF
  [ "$flavour" = asan ] && sanitize=ON
  echo "== $flavour build =="
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSPINDL_SANITIZE=$sanitize >/dev/null
  cmake --build "$dir" -j"$jobs"
  (cd "$dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")
done

echo "== fuzzing the drive's command parser =="
FUZZ_SECONDS=${FUZZ_SECONDS:-20} bash scripts/fuzz.sh build-tests-fuzz
