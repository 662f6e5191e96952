#!/usr/bin/env bash
# Builds the Debian packages from a copy of the working tree (the build runs
# the tests that need no X server, bus or sound server), checks them with
# lintian (no error may be reported), installs them with apt and runs their
# installed tests (debian/tests), then starts the installed player from its
# desktop entry on a sheet, under a virtual X server and a private session
# bus, plays the sheet through the media controls and quits it. Slow;
# scripts/test.sh runs it with SPINDL_TEST_PACKAGE=1. Needs root or sudo for
# the install.
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD

bash scripts/install-deps.sh package

# Everything below runs on a virtual X server and a session bus of its own.
if [ -z "${SPINDL_PACKAGE_X:-}" ]; then
  exec bash tests/support/with-xvfb.sh env SPINDL_PACKAGE_X=1 dbus-run-session -- bash scripts/package-check.sh
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/spindl-package.XXXXXX")
player_pid=""
finish() {
  if [ -n "$player_pid" ]; then kill "$player_pid" 2>/dev/null || true; wait "$player_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap finish EXIT
fail() { echo "package-check: FAIL: $*" >&2; exit 1; }

echo "== building the package =="
tree=$work/spindl-$(dpkg-parsechangelog -S Version)
mkdir -p "$tree"
# The tracked and new files of the working tree, without the build folders.
git ls-files -z --cached --others --exclude-standard | (cd "$source" && xargs -0 cp --parents -t "$tree")
(cd "$tree" && dpkg-buildpackage -us -uc -b -j"${SPINDL_PACKAGE_JOBS:-$(nproc)}") >"$work/build.log" 2>&1 || { tail -n 40 "$work/build.log"; fail "dpkg-buildpackage"; }
grep -E '^[0-9]+% tests passed' "$work/build.log" || fail "the package build ran no tests"
deb=$(ls "$work"/spindl_*.deb)
tests_deb=$(ls "$work"/spindl-tests_*.deb)
echo "built ${deb##*/} ${tests_deb##*/}"

echo "== lintian =="
lintian --fail-on error --display-info "$work"/spindl_*.changes || fail "lintian reports an error"

echo "== installing =="
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo=sudo; fi
# Reinstalled when the same version is there from an earlier run.
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --reinstall "$deb" "$tests_deb" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "apt install"; }
dpkg -L spindl | grep -E '/bin/spindl$|\.desktop$|metainfo|man1'

echo "== the installed tests =="
# As autopkgtest runs them: from the source tree, against the installed
# packages (without its apt set-up, which would reach the network).
for test in $(sed -n 's/^Tests: *//p' "$tree/debian/tests/control"); do
  echo "-- $test"
  scratch=$(mktemp -d "$work/autopkgtest.XXXXXX")
  (cd "$tree" && AUTOPKGTEST_TMP=$scratch "debian/tests/$test") || fail "the installed test $test"
done

echo "== the installed player opens a sheet from its desktop entry =="
# A two-track sheet: 3 s and 5 s of silence.
mkdir -p "$work/Live: 1999"
head -c $((8 * 75 * 2352)) /dev/zero >"$work/Live: 1999/album.bin"
cat >"$work/Live: 1999/album.cue" <<'SHEET'
FILE "album.bin" BINARY
  TRACK 01 AUDIO
    INDEX 01 00:00:00
  TRACK 02 AUDIO
    INDEX 01 00:03:00
SHEET
entry=/usr/share/applications/org.example.spindl.desktop
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ "${exec_line% %U}" = spindl ] || fail "the desktop entry runs '$exec_line'"
# The file manager gives the file's URI for %U; standard error is no terminal.
SPINDL_AUDIO=none SPINDL_LOOKUP=off spindl "file://$work/Live%3A%201999/album.cue" >"$work/player.log" 2>&1 &
player_pid=$!
bash tests/support/drive-player.sh start-up
property() {
  dbus-send --session --print-reply=literal --dest=org.mpris.MediaPlayer2.spindl /org/mpris/MediaPlayer2 \
    org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2.Player "string:$1" 2>/dev/null
}
source tests/support/x-waits.sh
on_bus() { property PlaybackStatus >/dev/null; }
wait_for "the media controls" 300 on_bus
# As a media key's Play: a call that expects no reply.
dbus-send --session --type=method_call --dest=org.mpris.MediaPlayer2.spindl /org/mpris/MediaPlayer2 \
  org.mpris.MediaPlayer2.Player.Play
bash tests/support/drive-player.sh position-when Playing >/dev/null
length_is_3s() { property Metadata | grep -q 'mpris:length.* 3000000'; }
wait_for "track 1's length of 3 s" 300 length_is_3s
property Metadata | tr -s ' \n' ' '; echo
dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.spindl /org/mpris/MediaPlayer2 \
  org.mpris.MediaPlayer2.Quit >/dev/null
wait "$player_pid" || true
player_pid=""
echo "the player's standard error:"; cat "$work/player.log"

$sudo apt-get remove -y -q spindl spindl-tests >/dev/null
echo "package-check: ok"
