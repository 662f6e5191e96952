#!/usr/bin/env bash
# Installs what is missing, builds SPINDL and runs every test: a bounded run
# of the drive's command fuzzer, the threaded parts of the audible drive
# under ThreadSanitizer, then every test in a plain build and in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh test
jobs=$(nproc)

bash scripts/check-layers.sh

# The fuzzer's own output goes to a log; it is shown when the fuzzer fails.
echo "== fuzzing the drive's command parser for ${FUZZ_SECONDS:-20} s =="
if ! FUZZ_SECONDS=${FUZZ_SECONDS:-20} bash scripts/fuzz.sh build-tests-fuzz > build-tests-fuzz.log 2>&1; then
  cat build-tests-fuzz.log
  exit 1
fi
grep -E "^Done [0-9]+ runs" build-tests-fuzz.log || true

echo "== tsan build (the threaded parts) =="
cmake -S . -B build-tests-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSPINDL_TSAN=ON -DSPINDL_QT=OFF >/dev/null
cmake --build build-tests-tsan --target threads_tests -j"$jobs"
(cd build-tests-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j"$jobs")

for flavour in plain asan; do
  dir=build-tests-$flavour
  sanitize=OFF
  [ "$flavour" = asan ] && sanitize=ON
  echo "== $flavour build =="
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSPINDL_SANITIZE=$sanitize >/dev/null
  cmake --build "$dir" -j"$jobs"
  (cd "$dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")
done
