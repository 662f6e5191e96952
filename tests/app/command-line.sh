#!/usr/bin/env bash
# --help and --version answer on standard output with status 0 and need no
# display; any other option gets one line on standard error and status 2.
set -u
player=$1
fail() { echo "FAIL: $*"; exit 1; }

# run ARGS...: sets out, err and status.
run() {
    local o e
    o=$(mktemp) e=$(mktemp)
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$player" "$@" >"$o" 2>"$e"
    status=$?
    out=$(cat "$o") err=$(cat "$e")
    rm -f "$o" "$e"
}

run --help
[ "$status" -eq 0 ] || fail "--help exited $status"
[ -z "$err" ] || fail "--help wrote to standard error: $err"
[[ "$out" == "usage: spindl [--help] [--version] [SOURCE]"* ]] || fail "--help printed: $out"

run --version
[ "$status" -eq 0 ] || fail "--version exited $status"
[ "$(printf '%s\n' "$out" | head -n1)" = "spindl 1.00" ] || fail "--version printed: $out"
[[ "$out" == *"License GPL-3.0-or-later"* ]] || fail "--version names no licence: $out"

for option in --bogus -x; do
    run "$option"
    [ "$status" -eq 2 ] || fail "$option exited $status"
    [ -z "$out" ] || fail "$option wrote to standard output: $out"
    [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "$option wrote more than one line: $err"
    [[ "$err" == *"usage: spindl"* ]] || fail "$option gave no usage: $err"
done

# A FIFO as the sheet is refused at once (no open that waits for a writer):
# one line, status 2, before any display is looked for.
folder=$(mktemp -d)
mkfifo "$folder/pipe.cue"
o=$(mktemp) e=$(mktemp)
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$player" "$folder/pipe.cue" >"$o" 2>"$e"
status=$? err=$(cat "$e")
rm -rf "$folder" "$o" "$e"
[ "$status" -eq 2 ] || fail "FIFO sheet: exited $status"
[ "$err" = "spindl: $folder/pipe.cue: cannot read the sheet: it is a FIFO, not a regular file" ] || fail "FIFO sheet: $err"

run
[ "$status" -eq 1 ] || fail "no display: exited $status"
[ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "no display: more than one line: $err"
echo "command line: ok"
