#!/usr/bin/env bash
# Installs what is missing, checks the include layers and the code's layout,
# builds SPINDL and runs every test: a bounded run of the drive's command
# fuzzer, then every test in a plain build and in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer (with a bounded soak of
# random sessions after them), and the tests without the window under
# ThreadSanitizer. With SPINDL_TEST_PACKAGE=1 it then builds the Debian
# package, checks it with lintian and runs the installed player
# (scripts/package-check.sh; slow).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh test
jobs=$(nproc)

bash scripts/check-layers.sh
bash scripts/check-format.sh

# The fuzzer's own output goes to a log; it is shown when the fuzzer fails.
echo "== fuzzing the drive's command parser and the CUE sheet parser for ${FUZZ_SECONDS:-20} s each =="
if ! FUZZ_SECONDS=${FUZZ_SECONDS:-20} bash scripts/fuzz.sh build-tests-fuzz > build-tests-fuzz.log 2>&1; then
  cat build-tests-fuzz.log
  exit 1
fi
grep -E "^Done [0-9]+ runs" build-tests-fuzz.log || true

# The threaded code also runs under ThreadSanitizer, in a build without the
# Qt window (its tests run in the other two).
for flavour in plain asan tsan; do
  dir=build-tests-$flavour
  case "$flavour" in
    plain) options=(-DSPINDL_SANITIZE=OFF) ;;
    asan) options=(-DSPINDL_SANITIZE=ON) ;;
    tsan) options=(-DSPINDL_TSAN=ON -DSPINDL_QT=OFF) ;;
  esac
  echo "== $flavour build =="
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
  cmake --build "$dir" -j"$jobs"
  (cd "$dir" && QT_QPA_PLATFORM=offscreen TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j"$jobs")
  if [ "$flavour" = asan ]; then
    echo "== soak: 1000 random sessions in the sanitizer build =="
    "$dir"/tools/soak/spindl-soak --sessions 1000 --seed 1 --jobs "$jobs" \
      --known tools/soak/known-failures.txt --out "$dir"/soak-failures
  fi
done

if [ "${SPINDL_TEST_PACKAGE:-0}" = 1 ]; then
  echo "== the Debian package =="
  bash scripts/package-check.sh
fi
