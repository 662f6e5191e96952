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
[[ "$out" == "usage: spindl [--help] [--version] [--disc-info] [--list-drives] [SOURCE...]"* ]] || fail "--help printed: $out"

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

# --disc-info on a sheet of the disc the services check their IDs with (its
# image a sparse file): the IDs, the TOC and the sheet's titles, no lookup.
folder=$(mktemp -d)
offsets=(150 9700 25887 39297 53795 63735 77517 94877 107270 123552 135522 148422 161197 174790 192022 205545
         218010 228700 239590 255470 266932 288750)
{
    printf 'PERFORMER "Nina Low"\nTITLE "Check Disc"\nFILE "check.bin" BINARY\n'
    for i in "${!offsets[@]}"; do
        frames=$((offsets[i] - 150))
        printf '  TRACK %02d AUDIO\n' $((i + 1))
        [ "$i" -eq 2 ] && printf '    TITLE "Third"\n'
        printf '    INDEX 01 %02d:%02d:%02d\n' $((frames / 4500)) $((frames / 75 % 60)) $((frames % 75))
    done
} >"$folder/check.cue"
truncate -s $(((303602 - 150) * 2352)) "$folder/check.bin"
expected="musicbrainz-disc-id: xUp1F2NkfP8s8jaeFn_Av3jNEI4-
cddb-disc-id: 370fce16
toc: 1 22 303602 ${offsets[*]}
album: Check Disc
artist: Nina Low"
for track in $(seq 1 22); do
    if [ "$track" -eq 3 ]; then expected+=$'\n'"track 3: Third"; else expected+=$'\n'"track $track: "; fi
done
expected+=$'\n'"source: the sheet"
XDG_DATA_HOME=$folder/data XDG_CACHE_HOME=$folder/cache XDG_CONFIG_HOME=$folder/config SPINDL_LOOKUP=off \
    run --disc-info "$folder/check.cue"
[ "$status" -eq 0 ] || fail "--disc-info exited $status: $err"
[ "$out" = "$expected" ] || fail "--disc-info printed: $out"
[ -z "$err" ] || fail "--disc-info wrote to standard error: $err"
[ ! -e "$folder/cache" ] || fail "--disc-info looked up with SPINDL_LOOKUP=off"
# A source the player refuses is refused the same way.
SPINDL_LOOKUP=off run --disc-info "$folder/none.cue"
[ "$status" -eq 2 ] || fail "--disc-info on a missing sheet exited $status"
[ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "--disc-info on a missing sheet: $err"
rm -rf "$folder"

# --list-drives needs no display: a line a drive, or one line that there is none.
run --list-drives
if [ "$status" -eq 0 ]; then
    while IFS= read -r drive; do
        [[ "$drive" == /dev/*": "* ]] || fail "--list-drives printed: $drive"
    done <<<"$out"
else
    [ "$status" -eq 1 ] || fail "--list-drives exited $status"
    [ "$err" = "spindl: no CD drive found (no /dev/cdrom, no /dev/sr*)" ] || fail "--list-drives: $err"
fi

run
[ "$status" -eq 1 ] || fail "no display: exited $status"
[ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "no display: more than one line: $err"
echo "command line: ok"
