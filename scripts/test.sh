#!/usr/bin/env bash
# Installs what is missing, builds SPINDL and runs every test: a bounded run
# of the drive's command fuzzer, then every test in a plain build and in a
# build with AddressSanitizer and UndefinedBehaviorSanitizer, then the sound
# output's tests (label "sound") in a build with ThreadSanitizer. The tests
# that play start a private PulseAudio server of their own.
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

for flavour in plain asan; do
  dir=build-tests-$flavour
  sanitize=OFF
  [ "$flavour" = asan ] && sanitize=ON
  echo "== $flavour build =="
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSPINDL_SANITIZE=$sanitize >/dev/null
  cmake --build "$dir" -j"$jobs"
  (cd "$dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")
done

echo "== thread sanitizer build of the sound output's tests =="
dir=build-tests-tsan
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSPINDL_TSAN=ON -DSPINDL_QT=OFF >/dev/null
cmake --build "$dir" -j"$jobs" --target audio_tests audio_playback_tests audio_module_tests
suppressions=$PWD/tests/support/tsan-libpulse.supp
(cd "$dir" && TSAN_OPTIONS="halt_on_error=1 suppressions=$suppressions" ctest --output-on-failure -j"$jobs" -L sound)
